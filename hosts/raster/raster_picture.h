// The built-in host's pictures: the handle and size every picture has, with the pixels kept in
// the form cairo draws from (premultiplied ARGB32, 0xAARRGGBB in native order, row by row without
// padding). The pixels are shared and never change, so copying a picture or holding it in several
// places costs no pixels. Each picture also knows whether every pixel is opaque, which lets the
// canvas drop what a picture painted at its own size covers.
//
// A picture that the host can stand for otherwise (a band cut from a tiled background, which the
// canvas keeps as the cut it is) makes its pixels only when something first asks for them, and
// says how it was made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "clb/host/picture.h"

namespace clb::raster {

/// How the built-in host made a picture, for a picture whose pixels the host can stand for
/// otherwise; what it holds is the host's own business.
class PictureOrigin {
 public:
  virtual ~PictureOrigin() = default;
};

/// A picture of the built-in host, with its premultiplied ARGB32 pixels.
class RasterPicture final : public Picture {
 public:
  /// Makes the pixels of a picture made on demand.
  using PixelMaker = std::function<std::vector<std::uint32_t>()>;
  /// A picture with an image and a handle of its own, from premultiplied ARGB32 pixels row by row
  /// without padding; throws std::invalid_argument when the pixels do not match the size.
  static std::shared_ptr<RasterPicture> FromPixels(int width, int height,
                                                   std::vector<std::uint32_t> pixels);

  /// A picture with an image and a handle of its own whose pixels, every one opaque, `make` makes
  /// when they are first asked for; `origin` says how the host made it.
  static std::shared_ptr<RasterPicture> Opaque(int width, int height, PixelMaker make,
                                               std::shared_ptr<const PictureOrigin> origin);

  /// A picture with that handle, size and pixels; FromPixels is the usual way to make one.
  RasterPicture(Long handle, int width, int height,
                std::shared_ptr<const std::vector<std::uint32_t>> pixels);

  /// True when every pixel is fully opaque, so that painting the picture at its own size covers
  /// what lies beneath it.
  bool IsOpaque() const { return opaque_; }
  /// The pixels row by row; empty for a picture without an image.
  const std::vector<std::uint32_t>& Pixels() const {
    if (!pixels_) MakePixels();
    return *pixels_;
  }
  /// The pixel at column x of row y.
  std::uint32_t PixelAt(int x, int y) const {
    return Pixels()[std::size_t(y) * std::size_t(Width()) + std::size_t(x)];
  }
  /// How the host made the picture, when it can stand for its pixels otherwise; else null.
  const PictureOrigin* Origin() const { return origin_.get(); }

 private:
  RasterPicture(int width, int height, PixelMaker make,
                std::shared_ptr<const PictureOrigin> origin);
  void MakePixels() const;

  bool opaque_;
  mutable std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
  mutable PixelMaker make_;
  std::shared_ptr<const PictureOrigin> origin_;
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
