// The demo's self-test, for ctest on Qt's offscreen platform: it presses the window's own buttons
// and clicks the list as a person would, lets Qt run until the fill is done, and then reads the
// log. It checks lines a broken demo would lose: the fill's one line, each event of a click with
// its arguments, the selection change, a failed call and a failed picture in the error style,
// and a property written from the sheet with its notice.
// A fill cancelled at once comes first, and must add nothing afterwards.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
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

  bool passed = LogHolds(demo.LogText());
  if (demo.List().control().Listindex() != 1) {
    std::fprintf(stderr, "self-test: the click selected %d, not 1\n",
                 int(demo.List().control().Listindex()));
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
