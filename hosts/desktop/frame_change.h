// What changed between two frames of the same size, so that a desktop host repaints only that:
// a selection move changes two rows, and the rest of the window stays as it was.
#pragma once

#include <optional>

#include "clb/hosts/raster/image.h"

namespace clb::desktop {

// A rectangle of pixels: x <= column < x + width, y <= row < y + height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding every pixel that differs; nothing when none does. The frames
// must be of the same size.
std::optional<PixelRect> ChangedRect(const raster::Image& before, const raster::Image& after);

// The whole device scale a screen's pixel ratio is composed at: the ratio rounded up (a hair
// above a whole number is that number), within the scales the built-in host draws at.
int DeviceScaleOf(double ratio);

}  // namespace clb::desktop
