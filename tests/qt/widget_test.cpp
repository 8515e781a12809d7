// The Qt widget on the offscreen platform: what it shows is the built-in host's frame of the same
// control, pixel for pixel, after each kind of input, and only the part that changed is repainted;
// the control's events come as signals in order with their arguments; a failing slot is reported
// and input goes on; the window rectangle and the size are Qt's.
#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "clb/control/design.h"
#include "clb/core/errors.h"
#include "clb/hosts/qt/list_box_widget.h"
#include "clb/hosts/raster/property_file.h"
#include "tests/control_fixture.h"
#include "tests/qt/widget_fixture.h"

namespace clb::qt {
namespace {

class QtWidget : public ShownWidget {};

TEST_F(QtWidget, ShowsTheBuiltInHostsFrameAfterEachKindOfInput) {
  ExpectOnScreenAsComposed("fill");

  QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(3));
  ASSERT_EQ(widget_.control().Listindex(), 3);
  ExpectOnScreenAsComposed("click");

  QTest::keyClick(&widget_, Qt::Key_Down);
  ASSERT_EQ(widget_.control().Listindex(), 4);
  ExpectOnScreenAsComposed("Down");

  // The thumb follows the cursor's screen place, which the test sets as it moves the pointer.
  const Single thumb_top = Box("ScrollBox").Top();
  const QPoint grip = ThumbMiddle();
  QCursor::setPos(widget_.mapToGlobal(grip));
  QTest::mousePress(&widget_, Qt::LeftButton, {}, grip);
  QCursor::setPos(widget_.mapToGlobal(grip + QPoint(0, 20)));
  QTest::mouseMove(&widget_, grip + QPoint(0, 20));
  QTest::mouseRelease(&widget_, Qt::LeftButton, {}, grip + QPoint(0, 20));
  ASSERT_EQ(Box("ScrollBox").Top(), thumb_top + 20);
  ASSERT_LT(Box("TheList").Top(), 0);
  ExpectOnScreenAsComposed("thumb drag");

  QTest::mouseClick(&widget_, Qt::LeftButton, {}, QPoint(grip.x(), 5));
  ASSERT_EQ(Box("ScrollBox").Top(), 5);
  ExpectOnScreenAsComposed("track press");
}

TEST_F(QtWidget, RepaintsOnlyTheRowsASelectionMoveChanged) {
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(1));
  Settle();
  widget_.painted.clear();
  QTest::keyClick(&widget_, Qt::Key_Down);
  Settle();
  ASSERT_FALSE(widget_.painted.empty());
  const QRect rows(0, int(Row()), int(Box("TheList").Width()), int(2 * Row()));
  for (const QRect& rect : widget_.painted) EXPECT_TRUE(rows.contains(rect)) << rect.y();
  ExpectOnScreenAsComposed("Down");
}

TEST_F(QtWidget, EventsComeAsSignalsInOrderWithTheirArguments) {
  std::vector<std::string> events;
  const auto pointer = [&](const char* name) {
    return [&events, name](Integer& button, Integer& shift, Single& x, Single& y) {
      events.push_back(std::string(name) + " " + std::to_string(button) + " " +
                       std::to_string(shift) + " " + std::to_string(int(x)) + "," +
                       std::to_string(int(y)));
    };
  };
  const auto key = [&](const char* name) {
    return [&events, name](Integer& code, Integer& shift) {
      events.push_back(std::string(name) + " " + std::to_string(code) + " " +
                       std::to_string(shift));
    };
  };
  QObject::connect(&widget_, &ListBoxWidget::mouseDown, pointer("MouseDown"));
  QObject::connect(&widget_, &ListBoxWidget::mouseMove, pointer("MouseMove"));
  QObject::connect(&widget_, &ListBoxWidget::mouseUp, pointer("MouseUp"));
  QObject::connect(&widget_, &ListBoxWidget::click, [&] { events.push_back("Click"); });
  QObject::connect(&widget_, &ListBoxWidget::dblClick, [&] { events.push_back("DblClick"); });
  QObject::connect(&widget_, &ListBoxWidget::keyDown, key("KeyDown"));
  QObject::connect(&widget_, &ListBoxWidget::keyUp, key("KeyUp"));
  QObject::connect(&widget_, &ListBoxWidget::keyPress,
                   [&](Integer& ascii) { events.push_back("KeyPress " + std::to_string(ascii)); });
  std::vector<std::pair<int, int>> selections;
  QObject::connect(&widget_, &ListBoxWidget::selectionChanged, [&](int old_index, int new_index) {
    selections.emplace_back(old_index, new_index);
  });

  // A click, a double click, a right press with Ctrl dragged below the control and let go there
  // (the test tool's move carries no modifiers), Down, Shift+A (the Shift key is pressed first and
  // let go last), and the thumb's press, which raises nothing.
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, QPoint(20, 25));
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, QPoint(20, 40));
  QTest::mouseDClick(&widget_, Qt::LeftButton, {}, QPoint(20, 40));
  QTest::mouseRelease(&widget_, Qt::LeftButton, {}, QPoint(20, 40));
  QTest::mousePress(&widget_, Qt::RightButton, Qt::ControlModifier, QPoint(30, 10));
  QTest::mouseMove(&widget_, QPoint(30, 90));
  QTest::mouseRelease(&widget_, Qt::RightButton, Qt::ControlModifier, QPoint(300, 400));
  QTest::keyClick(&widget_, Qt::Key_Down);
  QTest::keyClick(&widget_, 'A', Qt::ShiftModifier);
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, ThumbMiddle());
  EXPECT_EQ(events, (std::vector<std::string>{
                        "MouseDown 1 0 20,25", "MouseUp 1 0 20,25", "Click", "MouseDown 1 0 20,40",
                        "MouseUp 1 0 20,40", "Click", "MouseDown 1 0 20,40", "DblClick",
                        "MouseUp 1 0 20,40", "MouseDown 2 2 30,10", "MouseMove 2 0 30,90",
                        "MouseUp 2 2 300,400", "KeyDown 40 0", "KeyUp 40 0", "KeyDown 16 1",
                        "KeyDown 65 1", "KeyPress 65", "KeyUp 65 1", "KeyUp 16 0"}));
  // Only the left button drags the selection.
  const int row = Row();
  EXPECT_EQ(
      selections,
      (std::vector<std::pair<int, int>>{
          {-1, 25 / row}, {25 / row, 40 / row}, {40 / row, 10 / row}, {10 / row, 10 / row + 1}}));
}

TEST_F(QtWidget, ASlotChangesTheArgumentsLaterSlotsSee) {
  Integer seen = 0;
  QObject::connect(&widget_, &ListBoxWidget::keyDown, [](Integer& code, Integer&) { code = 0; });
  QObject::connect(&widget_, &ListBoxWidget::keyDown,
                   [&](Integer& code, Integer&) { seen = code; });
  widget_.OnEvent([&](ControlEvent event, const EventArguments& a) {
    if (event == ControlEvent::KeyDown) seen = Integer(seen * 100 + *a.KeyCode);
  });
  QTest::keyClick(&widget_, Qt::Key_Down);
  EXPECT_EQ(seen, 0) << "the subscriber after the slots sees the changed code too";
}

TEST_F(QtWidget, AFailingSlotIsReportedAndInputGoesOn) {
  std::vector<QString> errors;
  QObject::connect(&widget_, &ListBoxWidget::inputError,
                   [&](const QString& message) { errors.push_back(message); });
  QObject::connect(&widget_, &ListBoxWidget::mouseDown,
                   [](Integer&, Integer&, Single&, Single&) { RaiseSubscriptOutOfRange(); });
  for (const int index : {2, 4}) {
    QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(index));
    EXPECT_EQ(widget_.control().Listindex(), index);
    // What the press had done before the slot failed is on screen.
    ExpectOnScreenAsComposed("press " + std::to_string(index));
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].startsWith("run-time error 9: ")) << errors[0].toStdString();
}

// Each Qt property written through setProperty reaches the control's own property, which sends
// its notice once, and reads back through property.
TEST_F(QtWidget, PropertiesAreTheControlsThroughQtsTypes) {
  std::vector<std::string> notices;
  QObject::connect(&widget_, &ListBoxWidget::propertyChanged,
                   [&](const QString& name) { notices.push_back(name.toStdString()); });
  QImage tile(4, 3, QImage::Format_ARGB32_Premultiplied);
  tile.fill(QColor(200, 10, 20));
  QFont font("DejaVu Serif");
  font.setPointSizeF(12);
  font.setBold(true);
  font.setStrikeOut(true);
  const CustomListBox& c = widget_.control();
  struct Case {
    const char* property;
    QVariant value;
    const char* notice;
    std::function<bool()> holds;  // the control's own value is the one written
  } cases[] = {
      {"backColor", QColor(0x12, 0x34, 0x56), "BackColor",
       [&] { return c.BackColor() == 0x563412u; }},
      {"foreColor", QColor(Qt::white), "ForeColor", [&] { return c.ForeColor() == 0xFFFFFFu; }},
      {"selBoxColor", QColor(0, 0, 255), "SelBoxColor",
       [&] { return c.SelBoxColor() == 0xFF0000u; }},
      {"scrollBarBorderColor", QColor(1, 2, 3), "ScrollBarBorderColor",
       [&] { return c.ScrollBarBorderColor() == 0x030201u; }},
      {"scrollBarBackColor", QColor(9, 8, 7), "ScrollBarBackColor",
       [&] { return c.ScrollBarBackColor() == 0x070809u; }},
      {"sorted", true, "Sorted", [&] { return c.Sorted() == kTrue; }},
      {"picture", tile, "Picture", [&] { return c.Picture() && c.Picture()->Width() == 4; }},
      {"graphical", true, "Graphical", [&] { return c.Graphical() == kTrue; }},
      {"fontInfo", font, "FontInfo",
       [&] {
         return c.FontInfo()->Name == "DejaVu Serif" && c.FontInfo()->Size == 12 &&
                c.FontInfo()->Bold && !c.FontInfo()->Italic && c.FontInfo()->Strikethrough;
       }},
      {"graphical", false, "Graphical", [&] { return c.Graphical() == kFalse; }},
      {"picture", QImage(), "Picture", [&] { return c.Picture() == nullptr; }},
  };
  for (const Case& k : cases) {
    notices.clear();
    ASSERT_TRUE(widget_.setProperty(k.property, k.value)) << k.property;
    EXPECT_EQ(notices, std::vector<std::string>{k.notice}) << k.property;
    EXPECT_TRUE(k.holds()) << k.property;
    EXPECT_EQ(widget_.property(k.property), k.value) << k.property;
  }
  ExpectOnScreenAsComposed("properties written");
}

// Tab, which Qt would spend on the focus alone, reaches the control and then moves the focus on;
// a held key's repeated releases raise nothing.
TEST_F(QtWidget, KeysQtHandlesApart) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new ListBoxWidget;
  auto* next = new QLineEdit;
  layout->addWidget(list);
  layout->addWidget(next);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  list->setFocus();
  std::vector<int> downs, ups;
  QObject::connect(list, &ListBoxWidget::keyDown,
                   [&](Integer& code, Integer&) { downs.push_back(code); });
  QObject::connect(list, &ListBoxWidget::keyUp,
                   [&](Integer& code, Integer&) { ups.push_back(code); });
  QKeyEvent repeated_release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(list, &repeated_release);
  QTest::keyPress(list, Qt::Key_Tab);
  EXPECT_EQ(downs, std::vector<int>{9});
  EXPECT_TRUE(ups.empty());
  EXPECT_TRUE(next->hasFocus());
}

// A widget restored from the settings another one saved; a value that does not convert makes
// no widget.
TEST_F(QtWidget, RestoredFromSavedSettings) {
  widget_.setBackColor(QColor(10, 20, 30));
  raster::PropertyFile settings;
  widget_.control().WriteProperties(settings);
  ListBoxWidget restored(settings);
  EXPECT_EQ(restored.backColor(), QColor(10, 20, 30));
  settings.WriteProperty("BackColor", std::string("blue"));
  EXPECT_EQ(ErrorOf([&] { ListBoxWidget refused(settings); }), 13);
}

TEST_F(QtWidget, WindowRectAndSizeAreTheWidgets) {
  EXPECT_EQ(widget_.sizeHint(), QSize(230, 105));
  WindowRect rect;
  const Long hWnd = widget_.Form().Surface().hWnd();
  widget_.Services().GetWindowRect(hWnd, rect);
  const QPoint origin = widget_.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(rect.left, origin.x());
  EXPECT_EQ(rect.top, origin.y());
  EXPECT_EQ(rect.right, origin.x() + 230);
  EXPECT_EQ(rect.bottom, origin.y() + 105);
  // Another window's handle, and a widget not shown, give nothing.
  widget_.Services().GetWindowRect(hWnd + 1, rect);
  EXPECT_EQ(rect.right, 0);
  ListBoxWidget hidden;
  hidden.Services().GetWindowRect(hidden.Form().Surface().hWnd(), rect);
  EXPECT_EQ(rect.right, 0);

  widget_.resize(300, 200);
  Settle();
  EXPECT_EQ(widget_.Form().Surface().ScaleWidth(), 300);
  EXPECT_EQ(widget_.Form().FindShape("VScrollBar")->Height(), 200);
  ExpectOnScreenAsComposed("resized");
}

}  // namespace
}  // namespace clb::qt
