// The keys and the wheel a desktop user expects of a list, beyond the control's own input: the
// wheel scrolls, PageUp/PageDown/Home/End and typed letters move the selection, and Down or Up
// make a first selection. Each is an option of the host and off by default, so a host that turns
// none on gets exactly the control's own behaviour.
//
// They sit behind the input router and are driven by the same key calls: the control raises its
// KeyDown and KeyPress events first, and a convenience then acts on the key code or character the
// handlers leave, so a handler that sets it to 0 cancels it. Selections go through the control's
// selection call, so the selection-changed notice (and what a screen reader is told) follows.
// The wheel moves the thumb as a press on the track does, so the list follows the thumb through
// the control's own thumb mapping. Time comes from the host's clock, which tests can step.
#pragma once

#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop {

// One notch of the wheel scrolls by this many rows (or by one thumb pixel where that is more).
inline constexpr double kWheelRowsPerNotch = 3;

// Which conveniences act; all off by default.
struct ConvenienceOptions {
  bool wheel = false;            // the wheel scrolls the list
  bool page_keys = false;        // PageUp/PageDown move by a page, Home/End to the ends
  bool type_ahead = false;       // typed text selects the next item that starts with it
  bool first_selection = false;  // with nothing selected, Down selects the first row, Up the last
};

class Conveniences {
 public:
  Conveniences(InputRouter& router, CustomListBox& control, raster::RasterForm& form,
               HostServices& clock);

  ConvenienceOptions& Options() { return options_; }
  const ConvenienceOptions& Options() const { return options_; }

  // A key pressed: the router delivers it, then the conveniences act on what is left of it.
  void KeyDown(Integer key_code, Integer shift);
  // A character typed, likewise.
  void KeyPress(Integer key_ascii);
  // The wheel turned by `notches` (positive towards the user, scrolling down; a smooth-scroll
  // delta may be a fraction). Parts of a thumb pixel are kept for the next turn.
  void Wheel(double notches);

 private:
  void PageKey(Integer key_code);
  void FirstSelection(Integer key_code);
  void TypeAhead(char16_t typed);
  // The next item from `start` on, round the end of the list, whose folded text starts with
  // `prefix`; -1 when none does.
  Integer FindFrom(Integer start, const std::u16string& prefix) const;
  // The thumb pixels that scroll the list by three rows, and never less than one.
  double ThumbPixelsPerNotch() const;

  InputRouter& router_;
  CustomListBox& control_;
  raster::RasterForm& form_;
  HostServices& clock_;
  ConvenienceOptions options_;
  // What was typed so far, folded, and the clock's reading at the last character.
  std::u16string prefix_;
  double last_typed_ = 0;
  // The part of a thumb pixel the wheel has turned and not yet moved.
  double wheel_carry_ = 0;
};

}  // namespace clb::desktop
