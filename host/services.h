/// \file
/// The host's services: pictures, fonts, the clock, the yield, and the window system's cursor and
/// window rectangle.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "clb/core/numbers.h"
#include "clb/host/font.h"
#include "clb/host/picture.h"

namespace clb {

/// A point on the screen, in pixels.
struct CursorPoint {
  Long x = 0;  ///< from the screen's left edge
  Long y = 0;  ///< from the screen's top edge
};

/// A window's rectangle on the screen, in pixels.
struct WindowRect {
  Long left = 0;    ///< the left edge
  Long top = 0;     ///< the top edge
  Long right = 0;   ///< the right edge
  Long bottom = 0;  ///< the bottom edge
};

/// What the host offers every control beyond its surfaces.
class HostServices {
 public:
  virtual ~HostServices() = default;
  /// LoadPicture: "" gives a new empty picture; otherwise the picture in that file.
  virtual PictureRef LoadPicture(const std::string& path) = 0;
  /// A picture from an encoded image in memory (PNG or JPEG).
  virtual PictureRef LoadPictureData(std::span<const std::uint8_t> data) = 0;
  /// A new font object with the host's default name and size.
  virtual FontRef NewFont() = 0;
  /// Seconds since midnight.
  virtual Single Timer() = 0;
  /// Processes the host's pending events, then returns.
  virtual void DoEvents() = 0;
  /// Puts the pointer's position on the screen into `point`.
  virtual void GetCursorPos(CursorPoint& point) = 0;
  /// Puts the screen rectangle of the window with that handle into `rect`.
  virtual void GetWindowRect(Long hWnd, WindowRect& rect) = 0;
};

/// Seconds from `start` to `now`, two readings of Timer, on a clock that starts again from 0 at
/// midnight.
inline double TimerSecondsSince(double start, double now) {
  constexpr double kSecondsPerDay = 86400;
  return now >= start ? now - start : now + kSecondsPerDay - start;
}

}  // namespace clb
