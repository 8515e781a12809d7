// Writing straight into the memory of the image surface a cairo context draws on, as the pixels
// cairo would leave there: cairo's set-up for one small paint, fill or run of glyphs costs many
// times the pixels it writes, and a list draws such small pieces by the hundred in a frame. Only
// for a plain case, where the result is plain to tell: an ARGB32 image surface drawn on directly,
// a context without error, with the OVER operator, a user space of canvas pixels moved by whole
// device pixels, and a clip of rectangles on whole device pixels. Anything else is left to cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "clb/hosts/raster/canvas_geometry.h"

namespace clb::raster {

// Device pixels this far from the surface's origin are still far inside cairo's fixed point, where
// its rectangles and glyph places are exact; anything beyond is left to cairo.
inline constexpr std::int64_t kNearDevice = std::int64_t(1) << 22;

class TargetMemory {
 public:
  // False, and nothing written, when the context is not such a plain case. It may be opened again
  // on the same context while its clip, matrix and operator stay as they were, for writing
  // after cairo drew more: Begin then makes cairo's drawing reach the memory first.
  bool Open(cairo_t* cr, double scale);
  void Begin() const { cairo_surface_flush(target_); }

  // Copies of an opaque copy written row by row (an opaque copy over anything is the copy):
  // `corner` is a copy's top-left corner in canvas pixels; the copies cover all of `area`.
  void Copy(cairo_surface_t* copy, std::int64_t corner_x, std::int64_t corner_y,
            const PixelRect& area);
  // The area, in canvas pixels, set to an opaque pixel (which an opaque fill leaves, whatever
  // the operator). False, and nothing written, for an area reaching past kNearDevice.
  bool Fill(const PixelRect& area, std::uint32_t pixel) const;

  // The device pixel where canvas (0, 0) lies.
  std::int64_t OffsetX() const { return offset_x_; }
  std::int64_t OffsetY() const { return offset_y_; }
  // The clip in device pixels, each rectangle within the surface.
  const std::vector<PixelRect>& Clip() const { return clip_; }
  // A device row of the surface, for writing (its part within the clip only).
  std::uint32_t* Row(std::int64_t y) const { return data_ + y * stride_; }
  std::int64_t Stride() const { return stride_; }  // pixels from one row to the next
  // Says to cairo that a device rectangle was written; the surface is flushed when opened.
  void Written(const PixelRect& device) const;

 private:
  // A canvas length in device pixels.
  std::int64_t Device(double length) const { return std::int64_t(length * scale_); }
  PixelRect DeviceRect(const PixelRect& area) const;
  // A point in user space to the target's pixels: the context's matrix, then the surface's
  // device scale and offset.
  void ToPixel(double& x, double& y) const {
    cairo_user_to_device(cr_, &x, &y);
    x = x * scale_ + device_x_;
    y = y * scale_ + device_y_;
  }
  void CopyRect(const std::uint32_t* copy, std::int64_t copy_stride, std::int64_t copy_w,
                std::int64_t copy_h, std::int64_t origin_x, std::int64_t origin_y,
                const PixelRect& rect);

  cairo_t* cr_ = nullptr;
  cairo_surface_t* target_ = nullptr;
  std::uint32_t* data_ = nullptr;
  std::int64_t stride_ = 0;  // in pixels
  double scale_ = 1;
  double device_x_ = 0, device_y_ = 0;        // the surface's device offset
  std::int64_t offset_x_ = 0, offset_y_ = 0;  // the device pixel of canvas (0, 0)
  std::vector<PixelRect> clip_;               // in device pixels, within the surface
};

// Whether the context's user space is canvas pixels moved by whole device pixels, and if so the
// device pixel where canvas (0, 0) lies.
bool OnWholePixels(cairo_t* cr, double scale, std::int64_t& x, std::int64_t& y);

}  // namespace clb::raster
