// The shared table of desktop input replayed into the Qt widget through QTest: each case's events
// are the ones every desktop host raises for it, in order and with the same arguments.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "clb/hosts/qt/list_box_widget.h"
#include "tests/desktop_input_cases.h"

namespace clb::qt {
namespace {

using desktop_cases::Input;
using desktop_cases::Step;

// Each case on a widget of its own, shown alone in a window, holding 20 rows.
class QtInputCases : public ::testing::Test {
 protected:
  // Qt gives the second press of a double click as its double-click event alone, so a press
  // followed by a double click is that one event; every other step is one of QTest's.
  void Replay(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const bool doubled = i + 1 < steps.size() && steps[i + 1].input == Input::DoubleClick;
      if (steps[i].input == Input::Press && doubled) continue;
      Send(steps[i]);
    }
  }

  void Send(const Step& step) {
    const desktop_cases::Point at = desktop_cases::PlaceOf(step, widget_->Form(), Row());
    const QPoint point(int(at.x), int(at.y));
    // A held thumb follows the cursor's screen place, which QTest's presses do not move.
    QCursor::setPos(widget_->mapToGlobal(point));
    const Qt::MouseButton button =
        step.button == desktop_cases::kRight ? Qt::RightButton : Qt::LeftButton;
    const Qt::KeyboardModifiers modifiers =
        step.shift == desktop_cases::kCtrl ? Qt::ControlModifier : Qt::NoModifier;
    switch (step.input) {
      case Input::Press:
        return QTest::mousePress(widget_.get(), button, modifiers, point);
      case Input::Release:
        return QTest::mouseRelease(widget_.get(), button, modifiers, point);
      case Input::DoubleClick:
        return QTest::mouseDClick(widget_.get(), button, modifiers, point);
      case Input::Key:
        return QTest::keyClick(widget_.get(),
                               step.key == desktop_cases::kUp ? Qt::Key_Up : Qt::Key_Down);
      case Input::Type:
        return QTest::keyClick(widget_.get(), char(step.key));
    }
  }

  void Show() {
    widget_ = std::make_unique<ListBoxWidget>();
    widget_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    for (int i = 0; i < 20; ++i) widget_->control().AddItem(u"Row");
  }
  Long Row() { return widget_->control().State().RowHeight; }

  std::unique_ptr<ListBoxWidget> widget_;
};

TEST_F(QtInputCases, EachCaseRaisesTheSharedEvents) {
  for (const desktop_cases::Case& c : desktop_cases::InputCases()) {
    SCOPED_TRACE(c.name);
    Show();
    std::vector<std::string> events;
    widget_->OnEvent([&](ControlEvent event, const EventArguments& a) {
      events.push_back(desktop_cases::Describe(event, a));
    });
    Replay(c.steps);
    EXPECT_EQ(events, desktop_cases::Describe(c.events, widget_->Form(), Row()));
    EXPECT_EQ(widget_->control().Listindex(), c.listindex);
  }
}

}  // namespace
}  // namespace clb::qt
