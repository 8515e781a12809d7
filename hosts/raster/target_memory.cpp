/*
 * Writes pixels straight into the memory of a cairo image surface, for repeated copies and plain
 * fills. Open must succeed first: it accepts only a context whose offset and clip fall on whole
 * device pixels, and stores the clip rectangles. Copy and Fill then turn an area into device
 * pixels, cut it by each clip rectangle, overwrite what is left without blending, and report it to
 * cairo through Written.
 */
#include "clb/hosts/raster/target_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clb::raster {
namespace {

// A value that is a whole number, as a whole number.
bool Whole(double value, std::int64_t& whole) {
  // The range is checked before the cast, because converting a double that does not fit the
  // integer is undefined. NaN and infinities fail at the first test.
  if (!std::isfinite(value) || value != std::floor(value) || std::abs(value) > kMaxCoordinate) {
    return false;
  }
  whole = std::int64_t(value);
  return true;
}

}  // namespace

// The context's matrix, then the surface's device scale and offset. Copies whole canvas pixels
// apart then land whole device pixels apart, so one repeated copy gives the pixels of the copies
// one by one.
bool OnWholePixels(cairo_t* cr, double scale, std::int64_t& x, std::int64_t& y) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double device_x = 0, device_y = 0;
  cairo_surface_get_device_offset(cairo_get_target(cr), &device_x, &device_y);
  // At scale 2, a translation of 3 with a device offset of -10 gives -4. A translation of 1.25
  // gives 2.5 and is refused, though at scale 4 it gives 5 and passes.
  return Whole(m.x0 * scale + device_x, x) && Whole(m.y0 * scale + device_y, y);
}

bool TargetMemory::Open(cairo_t* cr, double scale) {
  cairo_surface_t* target = cairo_get_target(cr);
  // Direct writes bypass cairo's compositing, so a pushed group, another operator or another pixel
  // format is turned down here.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_group_target(cr) != target ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
      cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      !cairo_image_surface_get_data(target) || !OnWholePixels(cr, scale, offset_x_, offset_y_)) {
    return false;
  }
  cr_ = cr;
  target_ = target;
  clip_.clear();
  scale_ = scale;
  cairo_surface_get_device_offset(target, &device_x_, &device_y_);
  // The clip as device rectangles, each on whole device pixels.
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  // The status is an error when the clip cannot be expressed as rectangles, for example a curved
  // path.
  bool whole = list->status == CAIRO_STATUS_SUCCESS;
  const PixelRect surface{0, 0, cairo_image_surface_get_width(target),
                          cairo_image_surface_get_height(target)};
  for (int i = 0; whole && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    ToPixel(x0, y0);
    ToPixel(x1, y1);
    PixelRect device;
    // An edge inside a device pixel would need partial coverage, which overwriting cannot give.
    whole = Whole(x0, device.x0) && Whole(y0, device.y0) && Whole(x1, device.x1) &&
            Whole(y1, device.y1);
    // This cut keeps later writes inside the surface, since Copy and Fill do no other bounds
    // check.
    clip_.push_back(device.Intersect(surface));
  }
  cairo_rectangle_list_destroy(list);
  if (!whole) return false;
  Begin();
  data_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target_));
  // The stride comes in bytes and is kept in pixels, to step through 32-bit values.
  stride_ = cairo_image_surface_get_stride(target_) / 4;
  return true;
}

void TargetMemory::Written(const PixelRect& device) const {
  cairo_surface_mark_dirty_rectangle(target_, int(device.x0), int(device.y0),
                                     int(device.x1 - device.x0), int(device.y1 - device.y0));
}

PixelRect TargetMemory::DeviceRect(const PixelRect& area) const {
  // Edges are converted rather than sizes, so two areas that share an edge meet without gap or
  // overlap.
  return PixelRect{offset_x_ + Device(double(area.x0)), offset_y_ + Device(double(area.y0)),
                   offset_x_ + Device(double(area.x1)), offset_y_ + Device(double(area.y1))};
}

void TargetMemory::Copy(cairo_surface_t* copy, std::int64_t corner_x, std::int64_t corner_y,
                        const PixelRect& area) {
  // Drawing still pending on the copy must reach its memory before it is read. The copy needs a
  // nonzero width and height, as CopyRect divides by them.
  cairo_surface_flush(copy);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(copy));
  const std::int64_t stride = cairo_image_surface_get_stride(copy) / 4;
  const std::int64_t w = cairo_image_surface_get_width(copy);
  const std::int64_t h = cairo_image_surface_get_height(copy);
  const PixelRect device = DeviceRect(area);
  for (const PixelRect& clip : clip_) {
    const PixelRect rect = device.Intersect(clip);
    if (rect.Empty()) continue;
    // The pattern starts from the corner, not from the clipped rectangle, so it runs on unbroken
    // across clip pieces.
    CopyRect(pixels, stride, w, h, offset_x_ + Device(double(corner_x)),
             offset_y_ + Device(double(corner_y)), rect);
    Written(rect);
  }
}

bool TargetMemory::Fill(const PixelRect& area, std::uint32_t pixel) const {
  // Low edges are negated so that one maximum tests all four. The test is repeated after
  // conversion, because scale and offset can push an area past the limit. False means nothing was
  // written.
  if (std::max({-area.x0, -area.y0, area.x1, area.y1}) > kNearDevice) return false;
  const PixelRect device = DeviceRect(area);
  if (std::max({-device.x0, -device.y0, device.x1, device.y1}) > kNearDevice) return false;
  for (const PixelRect& clip : clip_) {
    const PixelRect rect = device.Intersect(clip);
    if (rect.Empty()) continue;
    // Step: the first row filled, and copied into the others.
    std::uint32_t* first = Row(rect.y0) + rect.x0;
    const std::size_t width = std::size_t(rect.x1 - rect.x0);
    std::fill_n(first, width, pixel);
    for (std::int64_t y = rect.y0 + 1; y < rect.y1; ++y) {
      std::memcpy(Row(y) + rect.x0, first, width * sizeof(std::uint32_t));
    }
    Written(rect);
  }
  return true;
}

// Each device row of the rectangle from the copy's row that lands on it, in runs as long as a copy.
void TargetMemory::CopyRect(const std::uint32_t* copy, std::int64_t copy_stride,
                            std::int64_t copy_w, std::int64_t copy_h, std::int64_t origin_x,
                            std::int64_t origin_y, const PixelRect& rect) {
  for (std::int64_t y = rect.y0; y < rect.y1; ++y) {
    const std::uint32_t* from =
        copy + (y - origin_y - FloorDiv(y - origin_y, copy_h) * copy_h) * copy_stride;
    std::uint32_t* to = Row(y);
    std::int64_t x = rect.x0;
    std::int64_t column = x - origin_x - FloorDiv(x - origin_x, copy_w) * copy_w;
    while (x < rect.x1) {
      // With a copy 8 wide, origin_x -1 and x from 4 to 16, the first column is 5 and the runs are
      // 3, 8 and 1 pixels.
      const std::int64_t run = std::min(copy_w - column, rect.x1 - x);
      std::copy_n(from + column, run, to + x);
      x += run;
      column = 0;
    }
  }
}

}  // namespace clb::raster
