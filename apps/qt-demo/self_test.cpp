// The demo's self-test, for ctest on Qt's offscreen platform: it presses the window's own buttons
// and clicks the list as a person would, lets Qt run until the fill is done, and then reads the
// log. It checks lines a broken demo would lose: the fill's one line, each event of a click with
// its arguments, the selection change, a failed call and a failed picture in the error style,
// and a property written from the sheet with its notice.
// A fill cancelled at once comes first, and must add nothing afterwards. Then the settings: they
// are saved, changed and opened again, and must come back as saved, while a file that is not
// there fails naming it. Last the conveniences: PageDown moves by a page while its toggle is on,
// and not once the toggle is off, so a toggle that never reaches the widget is caught.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "apps/qt-demo/demo_window.h"

namespace qtdemo {
namespace {

// The fill's size: the most a list holds, so that one more AddItem fails.
constexpr int kFillItems = demo::kMostItems;
// How long the fill may take before the test gives up on it.
constexpr int kFillTimeoutMs = 10000;

template <typename Widget>
Widget& Find(DemoWindow& demo, const char* name) {
  Widget* widget = demo.findChild<Widget*>(name);
  if (!widget) throw std::runtime_error(std::string("the demo has no widget ") + name);
  return *widget;
}

// Presses Fill and at once Cancel, then lets Qt run a while: a fill that goes on after Cancel
// would add its items now.
bool FillAndCancel(DemoWindow& demo) {
  Find<QSpinBox>(demo, "fill_count").setValue(kFillItems);
  Find<QPushButton>(demo, "fill").click();
  Find<QPushButton>(demo, "cancel").click();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  return demo.List().control().LCount() == 0 && Find<QPushButton>(demo, "fill").isEnabled();
}

// Presses Fill and runs Qt's events until Fill can be pressed again.
bool FillAndWait(DemoWindow& demo) {
  Find<QSpinBox>(demo, "fill_count").setValue(kFillItems);
  QPushButton& fill = Find<QPushButton>(demo, "fill");
  fill.click();
  QElapsedTimer waited;
  waited.start();
  while (!fill.isEnabled() && waited.elapsed() < kFillTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return fill.isEnabled();
}

// A left press and release in the middle of the second row, as Qt delivers them.
void ClickSecondRow(DemoWindow& demo) {
  clb::qt::ListBoxWidget& list = demo.List();
  clb::raster::RasterPictureBox& canvas = *list.Form().FindPictureBox("TheList");
  const double row = list.control().State().RowHeight;
  const QPointF place(std::lround(canvas.Left()) + 20, std::lround(canvas.Top()) + row * 1.5);
  const QPointF global = list.mapToGlobal(place);
  QMouseEvent press(QEvent::MouseButtonPress, place, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&list, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, place, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&list, &release);
}

// The settings saved, changed, and opened back; then a file that is not there. The log's lines
// for these are in Expected().
bool SettingsComeBack(DemoWindow& demo, const QTemporaryDir& folder) {
  clb::qt::ListBoxWidget& list = demo.List();
  const QColor saved_back(0x20, 0x40, 0x60);
  list.setProperty("backColor", saved_back);
  const bool saved_sorted = list.sorted();
  const std::string path = folder.filePath("settings.json").toStdString();
  if (!SaveSettings(demo, path)) return false;
  list.setProperty("backColor", QColor(0xF0, 0xF0, 0xF0));
  list.setSorted(!saved_sorted);
  const bool opened = OpenSettings(demo, path);
  const bool back =
      list.property("backColor").value<QColor>() == saved_back && list.sorted() == saved_sorted;
  if (!opened || !back)
    std::fprintf(stderr, "self-test: the opened settings differ from the saved\n");
  const bool missing_fails = !OpenSettings(demo, folder.filePath("missing.json").toStdString());
  if (!missing_fails) std::fprintf(stderr, "self-test: a missing settings file opened\n");
  return opened && back && missing_fails;
}

// Where a PageDown sent to the list leaves the selection.
int AfterPageDown(DemoWindow& demo) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&demo.List(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&demo.List(), &release);
  return demo.List().control().Listindex();
}

// With the page keys on (as the demo starts), PageDown moves more than a row; with their toggle
// off, PageDown leaves the selection where it was.
bool PageKeysFollowTheirToggle(DemoWindow& demo) {
  QCheckBox& toggle = Find<QCheckBox>(demo, "page_keys");
  if (!toggle.isChecked()) {
    std::fprintf(stderr, "self-test: the page keys did not start on\n");
    return false;
  }
  const int from = demo.List().control().Listindex();
  const int paged = AfterPageDown(demo);
  toggle.click();
  const int unpaged = AfterPageDown(demo);
  if (paged <= from + 1 || unpaged != paged) {
    std::fprintf(stderr, "self-test: PageDown from %d went to %d on, then to %d off\n", from, paged,
                 unpaged);
    return false;
  }
  return true;
}

// The lines the log must hold, each as the start of a line.
QStringList Expected() {
  return {
      "Fill: cancelled, 0 of 32767 items added",
      "call AddItem(\"Item 1\") … AddItem(\"Item 32767\"): done",
      "Fill: 32767 of 32767 items added",
      "event MouseDown Button=1 Shift=0 x=",
      "selectionChanged -1 to 1",
      "event MouseUp Button=1 Shift=0 x=",
      "event Click",
      "call AddItem(\"Fig\", -1): error: the list holds its most, 32,767 items",
      "LoadPicture: error: /no/such/picture.png: ",
      "changed Sorted",
      "call SetSorted(-1): done",
      "call WriteProperties(<",
      "Saved the settings to ",
      "call ReadProperties(<",
      "Read the settings from ",
      "Open: error: ",
  };
}

// Whether the log holds each expected line, in order; prints each it misses.
bool LogHolds(const QString& log) {
  const QStringList lines = log.split('\n');
  qsizetype at = 0;
  bool holds = true;
  for (const QString& wanted : Expected()) {
    while (at < lines.size() && !lines[at].startsWith(wanted)) ++at;
    if (at == lines.size()) {
      std::fprintf(stderr, "self-test: the log misses, in order: %s\n", qPrintable(wanted));
      holds = false;
      at = 0;
    }
  }
  return holds;
}

// The steps, then the log read back; a widget the demo lacks is thrown.
bool RunAndCheck(DemoWindow& demo) {
  if (!FillAndCancel(demo)) {
    std::fprintf(stderr, "self-test: Cancel did not stop the fill\n");
    return false;
  }
  if (!FillAndWait(demo)) {
    std::fprintf(stderr, "self-test: the fill did not end\n");
    return false;
  }
  ClickSecondRow(demo);
  Find<QLineEdit>(demo, "item_text").setText("Fig");
  Find<QPushButton>(demo, "add_item").click();
  demo.LoadPicture("/no/such/picture.png");
  Find<QCheckBox>(demo, "Sorted").click();
  QCoreApplication::processEvents();
  const int clicked = demo.List().control().Listindex();
  QTemporaryDir folder;
  bool passed = folder.isValid() && SettingsComeBack(demo, folder);
  passed = PageKeysFollowTheirToggle(demo) && passed;

  passed = LogHolds(demo.LogText()) && passed;
  const std::string missing = folder.filePath("missing.json").toStdString();
  const QString named = QString::fromStdString("Open: error: " + missing + ": ");
  if (!demo.LogText().contains(named) ||
      demo.LogText().count(QString::fromStdString(missing)) != 1) {
    std::fprintf(stderr, "self-test: the failed open does not name %s once\n", missing.c_str());
    passed = false;
  }
  if (clicked != 1) {
    std::fprintf(stderr, "self-test: the click selected %d, not 1\n", clicked);
    passed = false;
  }
  std::fprintf(stderr, "self-test: %s\n", passed ? "passed" : "FAILED");
  return passed;
}

}  // namespace

bool SelfTest(DemoWindow& demo) {
  try {
    return RunAndCheck(demo);
  } catch (const std::exception& missing) {
    std::fprintf(stderr, "self-test: %s\n", missing.what());
    return false;
  }
}

}  // namespace qtdemo
