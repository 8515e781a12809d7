// The host's services: pictures, fonts, the clock, the yield, and the window system's cursor and
// window rectangle.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "clb/host/font.h"
#include "clb/core/numbers.h"
#include "clb/host/picture.h"

namespace clb {

struct CursorPoint {
  Long x = 0;
  Long y = 0;
};

struct WindowRect {
  Long left = 0;
  Long top = 0;
  Long right = 0;
  Long bottom = 0;
};

class HostServices {
 public:
  virtual ~HostServices() = default;
  // LoadPicture: "" gives a new empty picture; otherwise the picture in that file.
  virtual PictureRef LoadPicture(const std::string& path) = 0;
  // A picture from an encoded image in memory (PNG or JPEG).
  virtual PictureRef LoadPictureData(std::span<const std::uint8_t> data) = 0;
  // A new font object with the host's default name and size.
  virtual FontRef NewFont() = 0;
  // Seconds since midnight.
  virtual Single Timer() = 0;
  // Processes the host's pending events, then returns.
  virtual void DoEvents() = 0;
  virtual void GetCursorPos(CursorPoint& point) = 0;
  virtual void GetWindowRect(Long hWnd, WindowRect& rect) = 0;
};

}  // namespace clb
