/*
 * Builds pictures either from ready pixels or from a maker that runs when Pixels() first finds
 * none. Both ways end in one shared constant buffer of width × height pixels, and PixelsOfOther
 * handles pictures of another exact type.
 */
#include "clb/hosts/raster/raster_picture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "clb/core/errors.h"

namespace clb::raster {

RasterPicture::RasterPicture(Long handle, int width, int height,
                             std::shared_ptr<const std::vector<std::uint32_t>> pixels)
    : Picture(handle, width, height), pixels_(std::move(pixels)) {
  // An empty picture would pass the scan, since no pixel fails it, so a handle of 0 is ruled out
  // first.
  opaque_ = handle != 0 && std::all_of(pixels_->begin(), pixels_->end(),
                                       [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

std::shared_ptr<RasterPicture> RasterPicture::FromPixels(int width, int height,
                                                         std::vector<std::uint32_t> pixels) {
  // The signs are tested before the casts, as a negative size would turn into a huge unsigned one.
  // A 3 × 2 picture needs exactly 6 pixels.
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) {
    throw std::invalid_argument("picture pixels do not match its size");
  }
  return std::make_shared<RasterPicture>(
      NewHandle(), width, height,
      std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels)));
}

RasterPicture::RasterPicture(int width, int height, PixelMaker make,
                             std::shared_ptr<const PictureOrigin> origin)
    : Picture(NewHandle(), width, height),
      opaque_(true),
      make_(std::move(make)),
      origin_(std::move(origin)) {}

std::shared_ptr<RasterPicture> RasterPicture::Opaque(int width, int height, PixelMaker make,
                                                     std::shared_ptr<const PictureOrigin> origin) {
  if (width <= 0 || height <= 0 || !make) {
    throw std::invalid_argument("a picture made on demand needs a size and a maker");
  }
  return std::shared_ptr<RasterPicture>(
      new RasterPicture(width, height, std::move(make), std::move(origin)));
}

// The maker is dropped once it has made them: the pixels stay.
void RasterPicture::MakePixels() const {
  // If the maker throws or the size is wrong, pixels_ stays null and the next request tries again.
  std::vector<std::uint32_t> pixels = make_();
  if (pixels.size() != std::size_t(Width()) * std::size_t(Height())) {
    throw std::logic_error("a picture's maker made pixels that do not match its size");
  }
  pixels_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
  // Frees whatever the maker captured.
  make_ = nullptr;
}

const RasterPicture& PixelsOfOther(const Picture& picture) {
  // An empty picture from anywhere has none.
  if (!picture.HasImage()) {
    // Static, so the returned reference outlives the call.
    static const RasterPicture kNoPixels(0, 0, 0,
                                         std::make_shared<const std::vector<std::uint32_t>>());
    return kNoPixels;
  }
  throw RuntimeError(kInvalidPicture, "Invalid picture: the picture was made by another host");
}

}  // namespace clb::raster
