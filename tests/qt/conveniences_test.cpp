// The desktop conveniences in the Qt widget, driven by Qt's own key and wheel events: each one
// acts once turned on; while off, and when a slot sets the key to 0, the same keys leave the
// selection and the thumb where the control's own rules put them, as a bare control of the
// built-in host given the same keys shows; the focus rect keeps a margin around the control.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "clb/control/design.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/qt/key_codes.h"
#include "clb/hosts/qt/list_box_widget.h"
#include "tests/qt/widget_fixture.h"

namespace clb::qt {
namespace {

class QtConveniences : public ShownWidget {
 protected:
  // A wheel event over the widget; true when the widget took it.
  bool Wheel(QPoint angle, QPoint pixels = {}) {
    const QPointF place(20, 20);
    QWheelEvent event(place, widget_.mapToGlobal(place), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget_, &event);
    return event.isAccepted();
  }
  Single ThumbTop() { return Box("ScrollBox").Top(); }
};

// A key as Qt gives it, with the text it types.
struct Key {
  int key;
  QString text;
};

void AddRows(CustomListBox& control) {
  for (int i = 0; i < 20; ++i) control.AddItem(u"Item " + std::u16string(1, char16_t(u'A' + i)));
}

// The same keys as the Qt widget sees them, given to another widget's control through a router
// alone, which knows none of the conveniences; `cancel` sets every key to 0 as the widget's slot
// does.
void GiveBareControl(ListBoxWidget& bare, Integer start, const std::vector<Key>& keys,
                     bool cancel) {
  AddRows(bare.control());
  desktop::InputRouter router(bare.control(), bare.Form(), {"ImageSizer", "TheList", "ScrollBox"});
  Subscription zero = bare.OnEvent([&](ControlEvent, const EventArguments& a) {
    if (!cancel) return;
    if (a.KeyCode) *a.KeyCode = 0;
    if (a.KeyAscii) *a.KeyAscii = 0;
  });
  bare.control().SetListindex(start);
  for (const Key& k : keys) {
    const Integer code = KeyCodeOf(k.key, Qt::NoModifier);
    const Integer ascii = KeyAsciiOf(k.key, Qt::NoModifier, k.text);
    if (code != 0) router.KeyDown(code, 0);
    if (ascii != 0) router.KeyPress(ascii);
    if (code != 0) router.KeyUp(code, 0);
  }
}

// Twenty rows "Item A" to "Item T"; a page is the whole rows in view less one.
TEST_F(QtConveniences, EachActsWhenOnAndLeavesTheControlsRulesOtherwise) {
  const int page = int(widget_.Form().Surface().ScaleHeight()) / int(Row()) - 1;
  ASSERT_GE(page, 4);
  const auto typed = [](const char* text) {
    std::vector<Key> keys;
    for (const char* c = text; *c != 0; ++c) {
      const char upper = (*c >= 'a' && *c <= 'z') ? char(*c - 32) : *c;
      keys.push_back({int(upper), QString(QChar(*c))});
    }
    return keys;
  };
  struct Case {
    const char* name;
    void (ListBoxWidget::*turn_on)(bool);
    Integer start;
    std::vector<Key> keys;
    Integer selected;  // while on
  } cases[] = {
      {"PageDown", &ListBoxWidget::SetPageKeys, 2, {{Qt::Key_PageDown, {}}}, Integer(2 + page)},
      {"PageUp", &ListBoxWidget::SetPageKeys, 10, {{Qt::Key_PageUp, {}}}, Integer(10 - page)},
      {"End", &ListBoxWidget::SetPageKeys, 2, {{Qt::Key_End, {}}}, 19},
      {"Home", &ListBoxWidget::SetPageKeys, 12, {{Qt::Key_Home, {}}}, 0},
      {"Down first", &ListBoxWidget::SetFirstSelectionByArrows, -1, {{Qt::Key_Down, {}}}, 0},
      {"Up first", &ListBoxWidget::SetFirstSelectionByArrows, -1, {{Qt::Key_Up, {}}}, 19},
      {"typed", &ListBoxWidget::SetTypeAhead, -1, typed("item m"), 12},
      {"typed again", &ListBoxWidget::SetTypeAhead, 3, typed("i"), 4},
  };
  enum class Mode { On, Off, Cancelled };
  for (const Case& k : cases) {
    for (const Mode mode : {Mode::On, Mode::Off, Mode::Cancelled}) {
      const std::string step = std::string(k.name) + " mode " + std::to_string(int(mode));
      RecordingWidget widget;
      AddRows(widget.control());
      if (mode != Mode::Off) (widget.*k.turn_on)(true);
      if (mode == Mode::Cancelled) {
        QObject::connect(&widget, &ListBoxWidget::keyDown,
                         [](Integer& code, Integer&) { code = 0; });
        QObject::connect(&widget, &ListBoxWidget::keyPress, [](Integer& ascii) { ascii = 0; });
      }
      widget.control().SetListindex(k.start);
      for (const Key& key : k.keys) {
        if (key.text.isEmpty()) {
          QTest::keyClick(&widget, Qt::Key(key.key));
        } else {
          QTest::keyClick(&widget, key.text[0].toLatin1());
        }
      }
      if (mode == Mode::On) {
        EXPECT_EQ(widget.control().Listindex(), k.selected) << step;
        EXPECT_NE(k.selected, k.start) << step;
        continue;
      }
      ListBoxWidget bare;
      GiveBareControl(bare, k.start, k.keys, mode == Mode::Cancelled);
      const auto top = [](ListBoxWidget& w, const char* box) {
        return w.Form().FindPictureBox(box)->Top();
      };
      EXPECT_EQ(widget.control().Listindex(), bare.control().Listindex()) << step;
      EXPECT_EQ(top(widget, "ScrollBox"), top(bare, "ScrollBox")) << step;
      EXPECT_EQ(top(widget, "TheList"), top(bare, "TheList")) << step;
    }
  }
}

// A notch is 120 eighths of a degree, a touchpad's three rows of pixels the same; while off the
// wheel goes on to the widgets around and the thumb stays.
TEST_F(QtConveniences, TheWheelScrollsOnlyWhenAskedTo) {
  EXPECT_FALSE(Wheel(QPoint(0, -120))) << "passed on while off";
  EXPECT_EQ(ThumbTop(), 1);

  widget_.SetWheelScrolling(true);
  EXPECT_TRUE(Wheel(QPoint(0, -120)));
  const Single one_notch = ThumbTop();
  EXPECT_GT(one_notch, 2);
  EXPECT_LT(Box("TheList").Top(), 0);
  const int three_rows = int(3 * Row());
  EXPECT_TRUE(Wheel(QPoint(0, -120), QPoint(0, -three_rows)));
  EXPECT_EQ(ThumbTop() - one_notch, one_notch - 1) << "three rows of pixels are one notch";
  EXPECT_TRUE(Wheel(QPoint(0, 60)));
  EXPECT_TRUE(Wheel(QPoint(0, 60)));
  EXPECT_TRUE(Wheel(QPoint(0, 120), QPoint(0, three_rows)));
  EXPECT_EQ(ThumbTop(), 1);
  EXPECT_FALSE(Wheel(QPoint(120, 0))) << "a sideways turn is not the list's";
  EXPECT_EQ(widget_.control().Listindex(), -1);
  ExpectOnScreenAsComposed("wheel");
}

// The control lies inside the rect's margin: smaller by it on every side, its window rectangle
// and the places of presses shifted by it, its pixels drawn unchanged inside the margin, and the
// rect drawn in the margin only while the widget has the keyboard.
TEST_F(QtConveniences, TheFocusRectKeepsAMarginAroundTheControl) {
  widget_.SetFocusRing(true);
  const int margin = (widget_.sizeHint().width() - int(kPlacementWidth)) / 2;
  ASSERT_GE(margin, 1);
  EXPECT_EQ(widget_.sizeHint().height(), int(kPlacementHeight) + 2 * margin);
  EXPECT_EQ(widget_.Form().Surface().ScaleWidth(), widget_.width() - 2 * margin);
  EXPECT_EQ(widget_.Form().Surface().ScaleHeight(), widget_.height() - 2 * margin);
  WindowRect rect;
  widget_.Services().GetWindowRect(widget_.Form().Surface().hWnd(), rect);
  const QPoint origin = widget_.mapToGlobal(QPoint(margin, margin));
  EXPECT_EQ(rect.left, origin.x());
  EXPECT_EQ(rect.top, origin.y());
  EXPECT_EQ(rect.right - rect.left, widget_.width() - 2 * margin);
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(2) + QPoint(margin, margin));
  EXPECT_EQ(widget_.control().Listindex(), 2);

  const auto grab = [&] {
    Settle();
    return widget_.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  widget_.clearFocus();
  const QImage unfocused = grab();
  widget_.activateWindow();
  widget_.setFocus();
  ASSERT_TRUE(widget_.hasFocus());
  const QImage focused = grab();
  const raster::Image composed = widget_.Form().FreshComposite();
  int margin_differs = 0;
  for (int y = 0; y < focused.height(); ++y) {
    for (int x = 0; x < focused.width(); ++x) {
      const bool inside =
          x >= margin && y >= margin && x < margin + composed.Width && y < margin + composed.Height;
      if (inside) {
        ASSERT_EQ(focused.pixel(x, y) & 0xFFFFFFu, composed.At(x - margin, y - margin))
            << x << ", " << y;
      } else if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
        ++margin_differs;
      }
    }
  }
  EXPECT_GT(margin_differs, 0) << "the rect shows with the keyboard";

  widget_.SetFocusRing(false);
  EXPECT_EQ(widget_.sizeHint(), QSize(230, 105));
  EXPECT_EQ(widget_.Form().Surface().ScaleWidth(), widget_.width());
}

}  // namespace
}  // namespace clb::qt
