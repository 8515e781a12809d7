// The built-in host's pictures: the handle and size every picture has, with the pixels kept in
// the form cairo draws from (premultiplied ARGB32, 0xAARRGGBB in native order, row by row without
// padding). The pixels are shared and never change, so copying a picture or holding it in several
// places costs no pixels. Each picture also knows whether every pixel is opaque, which lets the
// canvas drop what a picture painted at its own size covers.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "clb/host/picture.h"

namespace clb::raster {

/// A picture of the built-in host, with its premultiplied ARGB32 pixels.
class RasterPicture final : public Picture {
 public:
  /// A picture with an image and a handle of its own, from premultiplied ARGB32 pixels row by row
  /// without padding; throws std::invalid_argument when the pixels do not match the size.
  static std::shared_ptr<RasterPicture> FromPixels(int width, int height,
                                                   std::vector<std::uint32_t> pixels);

  /// A picture with that handle, size and pixels; FromPixels is the usual way to make one.
  RasterPicture(Long handle, int width, int height,
                std::shared_ptr<const std::vector<std::uint32_t>> pixels);

  /// True when every pixel is fully opaque, so that painting the picture at its own size covers
  /// what lies beneath it.
  bool IsOpaque() const { return opaque_; }
  /// The pixels row by row; empty for a picture without an image.
  const std::vector<std::uint32_t>& Pixels() const { return *pixels_; }
  /// The pixel at column x of row y.
  std::uint32_t PixelAt(int x, int y) const {
    return (*pixels_)[std::size_t(y) * std::size_t(Width()) + std::size_t(x)];
  }

 private:
  bool opaque_;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
};

/// A picture of the built-in host by reference.
using RasterPictureRef = std::shared_ptr<RasterPicture>;

/// The pixels of a picture that is not one of this host's: none for an empty picture; raises
/// error 481 (invalid picture) for a picture with an image that another host made.
const RasterPicture& PixelsOfOther(const Picture& picture);

/// The pixels of a picture: the picture itself when this host made it, else as PixelsOfOther.
/// The canvas asks this for each tile it lays, so this host's own pictures are told apart by
/// their exact type, at the cost of a comparison.
inline const RasterPicture& PixelsOf(const Picture& picture) {
  if (typeid(picture) == typeid(RasterPicture)) return static_cast<const RasterPicture&>(picture);
  return PixelsOfOther(picture);
}

}  // namespace clb::raster
