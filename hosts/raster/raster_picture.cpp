#include "clb/hosts/raster/raster_picture.h"

#include <algorithm>
#include <stdexcept>

#include "clb/core/errors.h"

namespace clb::raster {

RasterPicture::RasterPicture(Long handle, int width, int height,
                             std::shared_ptr<const std::vector<std::uint32_t>> pixels)
    : Picture(handle, width, height), pixels_(std::move(pixels)) {
  opaque_ = handle != 0 && std::all_of(pixels_->begin(), pixels_->end(),
                                       [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

std::shared_ptr<RasterPicture> RasterPicture::FromPixels(int width, int height,
                                                         std::vector<std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) {
    throw std::invalid_argument("picture pixels do not match its size");
  }
  return std::make_shared<RasterPicture>(
      NewHandle(), width, height,
      std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels)));
}

const RasterPicture& PixelsOfOther(const Picture& picture) {
  // An empty picture from anywhere has none.
  if (!picture.HasImage()) {
    static const RasterPicture kNoPixels(0, 0, 0,
                                         std::make_shared<const std::vector<std::uint32_t>>());
    return kNoPixels;
  }
  throw RuntimeError(kInvalidPicture, "Invalid picture: the picture was made by another host");
}

}  // namespace clb::raster
