// Where the user's pointer and keys go on one control: the surface under the pointer gets a press
// (the thumb above the track, the list canvas, else the control's own surface, on which the
// track lies), keeps every move and the release while a button is held, also outside it, and
// becomes the surface that keys go to. A press and release on the canvas is a Click; a double
// press there is a DblClick, and the release that ends it is no second Click.
//
// The router works on places in the control's pixels, so the rules hold apart from any window
// system; each desktop host (GTK, Qt) turns its toolkit's events into these calls. Run-time errors
// of the control's handlers, and of the host handlers they raise events to, go out to the caller.
#pragma once

#include <string>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop {

enum class Surface { List, Thumb, Control, Other };

const char* SurfaceName(Surface surface);

class InputRouter {
 public:
  // `boxes` are the names of the control's picture boxes in the order they were added (the later
  // one lies on top).
  InputRouter(CustomListBox& control, raster::RasterForm& form,
              const std::vector<std::string>& boxes);

  // Places are in the control's pixels; `button` is one button's bit (left 1, right 2, middle
  // 4), `held` the mask of the buttons held, `shift` Shift 1, Ctrl 2, Alt 4.
  void Press(double x, double y, Integer button, Integer shift);
  void DoublePress(double x, double y);
  void Release(double x, double y, Integer button, Integer shift, Integer still_held);
  void Move(double x, double y, Integer held, Integer shift);
  // Each returns the key code or character as the control's handlers leave it (0 when one of
  // them cancelled the key), for what the host does with the key afterwards.
  Integer KeyDown(Integer key_code, Integer shift);
  Integer KeyPress(Integer key_ascii);
  void KeyUp(Integer key_code, Integer shift);

  // The topmost visible surface at that place.
  Surface HitTest(double x, double y) const;
  Surface Focus() const { return focus_; }
  // The surface holding the pointer while a button is held.
  bool Grabbing() const { return grabbing_; }
  Surface Grab() const { return grab_; }

 private:
  // The place relative to the surface's own top-left corner.
  Single LocalX(Surface surface, double x) const;
  Single LocalY(Surface surface, double y) const;
  bool Inside(Surface surface, double x, double y) const;

  CustomListBox& control_;
  raster::RasterForm& form_;
  std::vector<std::string> boxes_;
  Surface focus_ = Surface::List;
  bool grabbing_ = false;
  Surface grab_ = Surface::Control;
  bool pressed_in_list_ = false;
  bool double_pressed_ = false;
};

}  // namespace clb::desktop
