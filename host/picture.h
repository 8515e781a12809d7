// Picture objects: an image shared by reference between the host and the control. A picture
// either has an image (a non-zero handle and a size) or is empty (handle 0). "No object" is a null
// PictureRef, which is not the same thing as an empty picture. The control only names a picture
// by its handle and asks whether it has an image, so the pixels are not kept here: a host that
// makes pictures with images derives its own type, which keeps them in the form it draws with.
#pragma once

#include <memory>

#include "clb/core/numbers.h"

namespace clb {

/// An image shared by reference between the host and the control: a handle and a size.
class Picture {
 public:
  /// A new empty picture: handle 0, size 0 × 0.
  static std::shared_ptr<Picture> Empty();

  virtual ~Picture() = default;

  /// 0 for an empty picture, a distinct non-zero value for each picture with an image.
  Long Handle() const { return handle_; }
  /// Whether the picture has an image, that is a non-zero handle.
  bool HasImage() const { return handle_ != 0; }
  /// Width of the image in pixels; 0 for an empty picture.
  int Width() const { return width_; }
  /// Height of the image in pixels; 0 for an empty picture.
  int Height() const { return height_; }

 protected:
  /// A picture with that handle and size, for a host's own picture type.
  Picture(Long handle, int width, int height) : handle_(handle), width_(width), height_(height) {}
  /// A handle no other picture of this process has had: each picture with an image takes one.
  static Long NewHandle();

 private:
  Long handle_;
  int width_;
  int height_;
};

/// A picture by reference; null is "no object".
using PictureRef = std::shared_ptr<Picture>;

}  // namespace clb
