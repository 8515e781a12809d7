// Picture objects: an image shared by reference between the host and the control. A picture
// either has an image (a non-zero handle, a size and pixels) or is empty (handle 0). "No object"
// is a null PictureRef, which is not the same thing as an empty picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "clb/core/numbers.h"

namespace clb {

class Picture {
 public:
  // A new empty picture: handle 0, size 0 × 0.
  static std::shared_ptr<Picture> Empty();
  // A picture with an image, from premultiplied ARGB32 pixels (0xAARRGGBB in native order, as
  // cairo keeps them), row by row without padding. Each picture made so has a handle of its own.
  static std::shared_ptr<Picture> FromPixels(int width, int height,
                                             std::vector<std::uint32_t> pixels);

  // 0 for an empty picture, a distinct non-zero value for each picture with an image.
  Long Handle() const { return handle_; }
  bool HasImage() const { return handle_ != 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // True when every pixel is fully opaque, so that painting the picture at its own size covers
  // what lies beneath it.
  bool IsOpaque() const { return opaque_; }
  const std::vector<std::uint32_t>& Pixels() const { return *pixels_; }
  std::uint32_t PixelAt(int x, int y) const {
    return (*pixels_)[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
  }

  Picture(Long handle, int width, int height,
          std::shared_ptr<const std::vector<std::uint32_t>> pixels);

 private:
  Long handle_;
  int width_;
  int height_;
  bool opaque_;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
};

using PictureRef = std::shared_ptr<Picture>;

}  // namespace clb
