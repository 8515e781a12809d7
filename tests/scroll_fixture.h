// A control of 230 × 105 on a form of the built-in host, with rows 13 pixels tall, some items,
// and a record of every event the control raises to the host.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/control_fixture.h"

namespace clb {

// A point size of DejaVu Sans whose "M" is 11 pixels tall at 96 DPI (with hinted metrics, sizes
// 6.38 to 6.46 do): rows of 13 pixels.
inline constexpr double kThirteenPixelRowsSize = 6.4;

// One event as the host saw it, with the selection as the host's handler read it.
struct SeenEvent {
  ControlEvent event;
  EventArguments arguments;
  Integer listindex;
};

class ScrollFixture {
 public:
  explicit ScrollFixture(int items = 20) {
    auto font = std::make_shared<Font>();
    font->Name = "DejaVu Sans";
    font->Size = kThirteenPixelRowsSize;
    fixture_.TheList().SetFont(font);
    CustomListBoxTestAccess::MeasureRows(control());
    for (int i = 0; i < items; ++i) control().AddItem(u"Item " + Text(i));
    EXPECT_EQ(state().RowHeight, 13) << "the font no longer gives rows of 13 pixels";
    fixture_.form().OnEvent([this](ControlEvent event, const EventArguments& arguments) {
      seen_.push_back({event, arguments, control().Listindex()});
      if (on_event_) on_event_(event, arguments);
    });
  }

  ControlFixture& base() { return fixture_; }
  CustomListBox& control() { return fixture_.control(); }
  ControlState& state() { return fixture_.state(); }
  raster::RasterHost& host() { return fixture_.host(); }
  raster::RasterForm& form() { return fixture_.form(); }
  raster::RasterPictureBox& TheList() { return fixture_.TheList(); }
  raster::RasterPictureBox& ScrollBox() { return fixture_.ScrollBox(); }

  Single ListTop() { return TheList().Top(); }
  Single ThumbTop() { return ScrollBox().Top(); }

  // The events raised so far, and a handler of the host's that runs for each after it is seen.
  const std::vector<SeenEvent>& seen() const { return seen_; }
  void OnEvent(std::function<void(ControlEvent, const EventArguments&)> handler) {
    on_event_ = std::move(handler);
  }

  // The cursor's screen y inside the control's window, and above and below it.
  void CursorInside() { host().SetCursorPos(form().WindowX() + 50, form().WindowY() + 50); }
  void CursorAbove() { host().SetCursorPos(form().WindowX() + 50, form().WindowY() - 40); }
  void CursorBelow() { host().SetCursorPos(form().WindowX() + 50, form().WindowY() + 400); }

  // Input as the host delivers it.
  void PressList(Single y, Integer button = 1) {
    Integer shift = 0;
    Single x = 20;
    control().TheList_MouseDown(button, shift, x, y);
  }
  void MoveOnList(Single y, Integer button = 1) {
    Integer shift = 0;
    Single x = 20;
    control().TheList_MouseMove(button, shift, x, y);
  }
  void PressThumb(Integer button = 1) {
    Integer shift = 0;
    Single x = 4, y = 4;
    control().ScrollBox_MouseDown(button, shift, x, y);
  }
  void MoveThumb(Integer button = 1) {
    Integer shift = 0;
    Single x = 4, y = 4;
    control().ScrollBox_MouseMove(button, shift, x, y);
  }
  void PressControl(Single x, Single y, Integer button = 1) {
    Integer shift = 0;
    control().UserControl_MouseDown(button, shift, x, y);
  }

 private:
  static std::u16string Text(int i) {
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
  }

  ControlFixture fixture_;
  std::vector<SeenEvent> seen_;
  std::function<void(ControlEvent, const EventArguments&)> on_event_;
};

}  // namespace clb
