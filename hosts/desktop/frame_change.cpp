// Rows are compared whole first, as most rows of a frame stay the same; only a row that differs
// is walked pixel by pixel to widen the rectangle's columns.
#include "clb/hosts/desktop/frame_change.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop {

std::optional<PixelRect> ChangedRect(const raster::Image& before, const raster::Image& after) {
  int x0 = after.Width, y0 = after.Height, x1 = -1, y1 = -1;
  for (int y = 0; y < after.Height; ++y) {
    const std::uint32_t* old_row = &before.Pixels[std::size_t(y) * after.Width];
    const std::uint32_t* new_row = &after.Pixels[std::size_t(y) * after.Width];
    if (std::equal(old_row, old_row + after.Width, new_row)) continue;
    y0 = std::min(y0, y);
    y1 = y;
    for (int x = 0; x < after.Width; ++x) {
      if (old_row[x] == new_row[x]) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
    }
  }
  if (y1 < 0) return std::nullopt;
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

int DeviceScaleOf(double ratio) {
  // Step: a ratio of 1 or less (or none at all, NaN) is the least scale.
  if (!(ratio > 1)) return raster::kLeastDeviceScale;
  if (ratio > raster::kMostDeviceScale) return raster::kMostDeviceScale;
  const int scale = int(std::ceil(ratio - 1e-6));
  return std::clamp(scale, raster::kLeastDeviceScale, raster::kMostDeviceScale);
}

}  // namespace clb::desktop
