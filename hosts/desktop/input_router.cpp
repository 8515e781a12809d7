// Delivery follows the handlers the control has: the canvas takes every pointer and key event,
// the thumb its press, moves and key-down, the control's surface its press and key-down. An
// event a surface has no handler for is dropped, as a real form drops it. A surface's place is
// where the form shows it: its Left and Top rounded to whole pixels, clipped to the control.
#include "clb/hosts/desktop/input_router.h"

#include <cmath>

namespace clb::desktop {
namespace {

Surface SurfaceOfBox(const std::string& name) {
  if (name == "TheList") return Surface::List;
  if (name == "ScrollBox") return Surface::Thumb;
  return Surface::Other;
}

const char* BoxOfSurface(Surface surface) {
  switch (surface) {
    case Surface::List:
      return "TheList";
    case Surface::Thumb:
      return "ScrollBox";
    default:
      return nullptr;
  }
}

// Whether a visible box shows at that place of the control, where the form draws it.
bool Shows(const raster::RasterPictureBox& box, double x, double y) {
  if (!IsTrue(box.Visible())) return false;
  const double left = RoundHalfEven(box.Left());
  const double top = RoundHalfEven(box.Top());
  return x >= left && y >= top && x < left + RoundHalfEven(box.Width()) &&
         y < top + RoundHalfEven(box.Height());
}

}  // namespace

const char* SurfaceName(Surface surface) {
  switch (surface) {
    case Surface::List:
      return "list";
    case Surface::Thumb:
      return "thumb";
    case Surface::Control:
      return "control";
    case Surface::Other:
      return "other";
  }
  return "other";
}

InputRouter::InputRouter(CustomListBox& control, raster::RasterForm& form,
                         const std::vector<std::string>& boxes)
    : control_(control), form_(form), boxes_(boxes) {}

bool InputRouter::Inside(Surface surface, double x, double y) const {
  const double width = form_.Surface().ScaleWidth();
  const double height = form_.Surface().ScaleHeight();
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return false;
  if (surface == Surface::Control) return true;
  const char* name = BoxOfSurface(surface);
  raster::RasterPictureBox* box = name ? form_.FindPictureBox(name) : nullptr;
  return box && Shows(*box, x, y);
}

// The later box lies on top; the track is drawn on the control's own surface.
Surface InputRouter::HitTest(double x, double y) const {
  for (auto name = boxes_.rbegin(); name != boxes_.rend(); ++name) {
    raster::RasterPictureBox* box = form_.FindPictureBox(*name);
    if (box && Shows(*box, x, y)) return SurfaceOfBox(*name);
  }
  return Surface::Control;
}

Single InputRouter::LocalX(Surface surface, double x) const {
  const char* name = BoxOfSurface(surface);
  raster::RasterPictureBox* box = name ? form_.FindPictureBox(name) : nullptr;
  return Single(box ? x - RoundHalfEven(box->Left()) : x);
}

Single InputRouter::LocalY(Surface surface, double y) const {
  const char* name = BoxOfSurface(surface);
  raster::RasterPictureBox* box = name ? form_.FindPictureBox(name) : nullptr;
  return Single(box ? y - RoundHalfEven(box->Top()) : y);
}

// A press while another button is held stays with the surface that has the pointer.
void InputRouter::Press(double x, double y, Integer button, Integer shift) {
  const Surface target = grabbing_ ? grab_ : HitTest(x, y);
  grabbing_ = true;
  grab_ = target;
  if (target != Surface::Other) focus_ = target;
  pressed_in_list_ = target == Surface::List;
  double_pressed_ = false;
  Single local_x = LocalX(target, x);
  Single local_y = LocalY(target, y);
  switch (target) {
    case Surface::List:
      control_.TheList_MouseDown(button, shift, local_x, local_y);
      break;
    case Surface::Thumb:
      control_.ScrollBox_MouseDown(button, shift, local_x, local_y);
      break;
    case Surface::Control:
      control_.UserControl_MouseDown(button, shift, local_x, local_y);
      break;
    case Surface::Other:
      break;
  }
}

// The press that came just before is already delivered; the canvas adds its DblClick.
void InputRouter::DoublePress(double, double) {
  if (!grabbing_ || grab_ != Surface::List) return;
  double_pressed_ = true;
  control_.TheList_DblClick();
}

void InputRouter::Release(double x, double y, Integer button, Integer shift, Integer still_held) {
  const Surface target = grabbing_ ? grab_ : HitTest(x, y);
  const bool click = target == Surface::List && pressed_in_list_ && !double_pressed_ &&
                     Inside(Surface::List, x, y);
  if (still_held == 0) {
    grabbing_ = false;
    pressed_in_list_ = false;
    double_pressed_ = false;
  }
  if (target != Surface::List) return;
  Single local_x = LocalX(target, x);
  Single local_y = LocalY(target, y);
  control_.TheList_MouseUp(button, shift, local_x, local_y);
  if (click) control_.TheList_Click();
}

void InputRouter::Move(double x, double y, Integer held, Integer shift) {
  const Surface target = grabbing_ ? grab_ : HitTest(x, y);
  Single local_x = LocalX(target, x);
  Single local_y = LocalY(target, y);
  if (target == Surface::List) {
    control_.TheList_MouseMove(held, shift, local_x, local_y);
  } else if (target == Surface::Thumb) {
    control_.ScrollBox_MouseMove(held, shift, local_x, local_y);
  }
}

Integer InputRouter::KeyDown(Integer key_code, Integer shift) {
  switch (focus_) {
    case Surface::List:
      control_.TheList_KeyDown(key_code, shift);
      break;
    case Surface::Thumb:
      control_.ScrollBox_KeyDown(key_code, shift);
      break;
    case Surface::Control:
      control_.UserControl_KeyDown(key_code, shift);
      break;
    case Surface::Other:
      break;
  }
  return key_code;
}

Integer InputRouter::KeyPress(Integer key_ascii) {
  if (focus_ == Surface::List) control_.TheList_KeyPress(key_ascii);
  return key_ascii;
}

void InputRouter::KeyUp(Integer key_code, Integer shift) {
  if (focus_ == Surface::List) control_.TheList_KeyUp(key_code, shift);
}

}  // namespace clb::desktop
