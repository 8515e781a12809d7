/*
 * Maps each control event to its name as a string literal, which callers need not free.
 */
#include "clb/host/surfaces.h"

namespace clb {

const char* EventName(ControlEvent event) {
  switch (event) {
    case ControlEvent::Click:
      return "Click";
    case ControlEvent::DblClick:
      return "DblClick";
    case ControlEvent::KeyDown:
      return "KeyDown";
    case ControlEvent::KeyPress:
      return "KeyPress";
    case ControlEvent::KeyUp:
      return "KeyUp";
    case ControlEvent::MouseDown:
      return "MouseDown";
    case ControlEvent::MouseMove:
      return "MouseMove";
    case ControlEvent::MouseUp:
      return "MouseUp";
  }
  // Reached only by a value outside the enumerators, so the result is never null.
  return "?";
}

}  // namespace clb
