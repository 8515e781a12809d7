#include "clb/hosts/raster/cairo_drawing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "clb/host/picture_scaling.h"
#include "clb/hosts/raster/picture_stretch.h"
#include "clb/hosts/raster/raster_picture.h"
#include "clb/hosts/raster/target_memory.h"
#include "clb/hosts/raster/text.h"

namespace clb::raster {
namespace {

void SetColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.Red / 255.0, colour.Green / 255.0, colour.Blue / 255.0);
}

void AddRect(cairo_t* cr, const PixelRect& rect) {
  cairo_rectangle(cr, double(rect.x0), double(rect.y0), double(rect.x1 - rect.x0),
                  double(rect.y1 - rect.y0));
}

void FillRect(cairo_t* cr, const PixelRect& rect, Rgb colour) {
  SetColour(cr, colour);
  AddRect(cr, rect);
  cairo_fill(cr);
}

// A text whose box misses the clip cannot change a pixel there, and is not drawn at all; one
// whose rows cannot reach the clip's is not even laid out (the rows just above and below a
// shown part, which the rows painter draws for letters that reach past their own row).
void DrawText(cairo_t* cr, const FontSpec& font, const std::string& utf8, Rgb colour, double x,
              double y, const PixelRect& clip, const std::function<const TargetMemory*()>& memory) {
  if (!NearStrip(x, y, clip) || !MayReachRows(font, utf8, y, clip)) return;
  const auto layout = SharedLayout(font, utf8);
  if (!MayTouch(*layout, x, y, clip)) return;
  SetColour(cr, colour);
  layout->Draw(cr, x, y, memory());
}

// The device pixels per canvas pixel of what cr draws on (1 but on a HiDPI surface).
double DeviceScaleOf(cairo_t* cr) {
  double x_scale = 1, y_scale = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &x_scale, &y_scale);
  return x_scale;
}

cairo_filter_t CairoFilterOf(PictureFilter filter) {
  return filter == PictureFilter::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR;
}

// How a picture is sampled: at device scale 1 an exact copy takes its pixels as they are and a
// stretched one is filtered as cairo does best; at any other scale every picture is scaled, with
// the filter all hosts share.
cairo_filter_t FilterFor(const VisiblePart& part, double scale) {
  if (scale != 1) return CairoFilterOf(kDeviceScaleFilter);
  return part.exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
}

// The picture as a cairo pattern mapping canvas (x, y) to source x2 + (x - x1) / kx, and so on.
CairoPattern PatternOf(const Picture& picture, const PictureArea& p, const VisiblePart& part,
                       double origin_x, double origin_y, double scale) {
  const int width = picture.Width();
  const CairoSurface source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(
          const_cast<std::uint32_t*>(PixelsOf(picture).Pixels().data())),
      CAIRO_FORMAT_ARGB32, width, picture.Height(), width * 4));
  CairoPattern pattern(cairo_pattern_create_for_surface(source.get()));
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, 1 / part.kx, 0, 0, 1 / part.ky, p.x2 - (p.x1 - origin_x) / part.kx,
                    p.y2 - (p.y1 - origin_y) / part.ky);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_pattern_set_filter(pattern.get(), FilterFor(part, scale));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  return pattern;
}

void FillWith(cairo_t* cr, cairo_pattern_t* pattern, double x0, double y0, double x1, double y1) {
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
}

// A scaled picture (stretched, or drawn at a device scale) is scaled first into a surface of its
// own, anchored on whole pixels, and then copied: cairo samples a scaled pattern at fixed-point
// offsets, which would make the result depend on which strip of the canvas is being drawn. A
// landing past kMaxScaledArea is drawn directly, and may then differ by a shade between strips.

// Scales the visible part into a surface anchored at (cx0, cy0), at the device scale of cr's
// surface, and copies the pixels of the landing (rx0, ry0)-(rx1, ry1) from it.
void DrawScaled(cairo_t* cr, const Picture& picture, const PictureArea& p, const VisiblePart& part,
                double scale, double rx0, double ry0, double rx1, double ry1) {
  const double cx0 = std::floor(part.dx0), cy0 = std::floor(part.dy0);
  const double cw = std::ceil(part.dx1) - cx0, ch = std::ceil(part.dy1) - cy0;
  const CairoSurface scaled(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(cw * scale), int(ch * scale)));
  if (scale != 1) cairo_surface_set_device_scale(scaled.get(), scale, scale);
  {
    const CairoContext local(cairo_create(scaled.get()));
    const CairoPattern pattern = PatternOf(picture, p, part, cx0, cy0, scale);
    FillWith(local.get(), pattern.get(), part.dx0 - cx0, part.dy0 - cy0, part.dx1 - cx0,
             part.dy1 - cy0);
  }
  cairo_set_source_surface(cr, scaled.get(), cx0, cy0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, std::floor(rx0), std::floor(ry0), std::ceil(rx1) - std::floor(rx0),
                  std::ceil(ry1) - std::floor(ry0));
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
}

void DrawPictureArea(cairo_t* cr, const Picture& picture, const PictureArea& p,
                     const PixelRect& clip) {
  VisiblePart part;
  if (!FindVisiblePart(picture, p, part)) return;
  // Keep to the landing's part inside the clip.
  const double rx0 = std::max(part.dx0, double(clip.x0));
  const double ry0 = std::max(part.dy0, double(clip.y0));
  const double rx1 = std::min(part.dx1, double(clip.x1));
  const double ry1 = std::min(part.dy1, double(clip.y1));
  if (rx1 <= rx0 || ry1 <= ry0) return;
  const double scale = DeviceScaleOf(cr);
  if (ScaledApart(part, scale)) {
    DrawScaled(cr, picture, p, part, scale, rx0, ry0, rx1, ry1);
    return;
  }
  const CairoPattern pattern = PatternOf(picture, p, part, 0, 0, scale);
  FillWith(cr, pattern.get(), rx0, ry0, rx1, ry1);
}

// The picture as cairo draws one copy of it at its own size on a surface of device scale `scale`:
// the picture's own pixels at scale 1, else the copy scaled once into a surface of its own as
// DrawScaled scales it (which does not depend on where the copy lands, whole pixels apart). None
// for a copy that DrawScaled would not scale apart, and at a scale that is not a whole number,
// where copies whole canvas pixels apart are not whole device pixels apart.
CairoSurface OneCopy(const Picture& picture, double scale) {
  PictureArea p;
  p.w1 = p.w2 = double(picture.Width());
  p.h1 = p.h2 = double(picture.Height());
  VisiblePart part;
  if (scale != std::floor(scale) || !FindVisiblePart(picture, p, part) || !part.exact) {
    return CairoSurface();
  }
  const int width = picture.Width();
  if (scale == 1) {
    return CairoSurface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(
            const_cast<std::uint32_t*>(PixelsOf(picture).Pixels().data())),
        CAIRO_FORMAT_ARGB32, width, picture.Height(), width * 4));
  }
  if (!ScaledApart(part, scale)) return CairoSurface();
  CairoSurface scaled(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(part.dx1 * scale),
                                                 int(part.dy1 * scale)));
  cairo_surface_set_device_scale(scaled.get(), scale, scale);
  const CairoContext local(cairo_create(scaled.get()));
  const CairoPattern pattern = PatternOf(picture, p, part, 0, 0, scale);
  FillWith(local.get(), pattern.get(), 0, 0, part.dx1, part.dy1);
  return scaled;
}

// The area filled with the copy repeated from its place at (x, y), sampled pixel for pixel.
void FillRepeated(cairo_t* cr, cairo_surface_t* copy, std::int64_t x, std::int64_t y,
                  const PixelRect& area) {
  cairo_save(cr);
  cairo_set_source_surface(cr, copy, double(x), double(y));
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  AddRect(cr, area);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A kept raster as a cairo image surface of its part of the canvas, with `scale` device pixels
// per canvas pixel each way.
class CairoRaster final : public KeptRaster {
 public:
  CairoRaster(const PixelRect& area, int scale)
      : area_(area),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(area.x1 - area.x0) * scale,
                                            int(area.y1 - area.y0) * scale)) {
    if (scale != 1) cairo_surface_set_device_scale(surface_.get(), scale, scale);
  }

  std::unique_ptr<Drawing> Draw() override {
    CairoContext cr(cairo_create(surface_.get()));
    if (area_.x0 != 0 || area_.y0 != 0) {
      cairo_translate(cr.get(), -double(area_.x0), -double(area_.y0));
    }
    return std::make_unique<CairoDrawing>(std::move(cr));
  }

  std::vector<std::uint32_t> Pixels() override;

  // Sets the raster as the source of cr, at its place on the canvas.
  void SetAsSource(cairo_t* cr) const {
    cairo_set_source_surface(cr, surface_.get(), double(area_.x0), double(area_.y0));
  }

 private:
  PixelRect area_;
  CairoSurface surface_;
};

std::vector<std::uint32_t> CairoRaster::Pixels() {
  cairo_surface_flush(surface_.get());
  const int width = cairo_image_surface_get_width(surface_.get());
  const int height = cairo_image_surface_get_height(surface_.get());
  // Filled row by row as it is made, so the pixels are written once.
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

// An opaque colour leaves its own pixel wherever it fills, with either operator; in the plain case
// that pixel is written straight into the target's memory.
std::uint64_t fills_in_memory = 0;

bool FilledInMemory(const TargetMemory* memory, const PixelRect& rect, Rgb colour) {
  const std::uint32_t pixel = 0xFF000000u | std::uint32_t(colour.Red) << 16 |
                              std::uint32_t(colour.Green) << 8 | std::uint32_t(colour.Blue);
  if (!memory || !memory->Fill(rect, pixel)) return false;
  ++fills_in_memory;
  return true;
}

}  // namespace

// Every drawing call leaves the context's clip, matrix and operator as it found them; only a clip
// pushed or popped changes what may be written.
const TargetMemory* CairoDrawing::Memory() {
  if (!memory_known_) {
    memory_open_ = memory_.Open(cr_, DeviceScaleOf(cr_));
    memory_known_ = true;
  } else if (memory_open_) {
    memory_.Begin();
  }
  return memory_open_ ? &memory_ : nullptr;
}

void CairoDrawing::PushClip(const PixelRect& clip) {
  cairo_save(cr_);
  AddRect(cr_, clip);
  cairo_clip(cr_);
  memory_known_ = false;
}

void CairoDrawing::PopClip() {
  cairo_restore(cr_);
  memory_known_ = false;
}

void CairoDrawing::Fill(const PixelRect& rect, Rgb colour) {
  if (!FilledInMemory(Memory(), rect, colour)) FillRect(cr_, rect, colour);
}

void CairoDrawing::Replace(const PixelRect& rect, Rgb colour) {
  if (FilledInMemory(Memory(), rect, colour)) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  FillRect(cr_, rect, colour);
  cairo_restore(cr_);
}

void CairoDrawing::Text(const FontSpec& font, const std::string& utf8, Rgb colour, double x,
                        double y, const PixelRect& clip) {
  DrawText(cr_, font, utf8, colour, x, y, clip, [this] { return Memory(); });
}

void CairoDrawing::PaintPicture(const Picture& picture, const PictureArea& area,
                                const PixelRect& clip) {
  DrawPictureArea(cr_, picture, area, clip);
}

// The copies at once: one copy as cairo draws it, repeated from the first copy's corner and
// sampled pixel for pixel, over the copies' part within the clip. Each pixel takes the pixel of
// the one copy that covers it, as it would copy by copy.
void CairoDrawing::PaintTiles(const Picture& picture, const PixelRect& copies,
                              const PixelRect& clip) {
  const PixelRect area = copies.Intersect(clip);
  if (area.Empty()) return;
  const double scale = DeviceScaleOf(cr_);
  std::int64_t origin_x = 0, origin_y = 0;
  const CairoSurface copy =
      OnWholePixels(cr_, scale, origin_x, origin_y) ? OneCopy(picture, scale) : CairoSurface();
  if (!copy || cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) {
    PaintTilesOneByOne(*this, picture, copies, clip);
    return;
  }
  // Repeated from the copy at the area's top-left corner: the pattern's offset from the target
  // stays within a copy, far inside pixman's 16-bit coordinates, wherever the copies lie.
  const std::int64_t w = picture.Width(), h = picture.Height();
  const std::int64_t x = copies.x0 + FloorDiv(area.x0 - copies.x0, w) * w;
  const std::int64_t y = copies.y0 + FloorDiv(area.y0 - copies.y0, h) * h;
  if (PixelsOf(picture).IsOpaque()) {
    TargetMemory memory;
    if (memory.Open(cr_, scale)) {
      memory.Copy(copy.get(), x, y, area);
      return;
    }
  }
  FillRepeated(cr_, copy.get(), x, y, area);
}

// Rasters come from this back end only, so the raster is one of its cairo surfaces. A raster holds
// canvas pixels, so on a HiDPI surface each of its pixels covers a square of device pixels.
void CairoDrawing::Raster(const KeptRaster& raster, bool replace) {
  cairo_save(cr_);
  static_cast<const CairoRaster&>(raster).SetAsSource(cr_);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  if (replace) cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

const CairoBackEnd& CairoBackEnd::Instance() {
  static const CairoBackEnd instance;
  return instance;
}

std::unique_ptr<KeptRaster> CairoBackEnd::MakeRaster(const PixelRect& area, int scale) const {
  return std::make_unique<CairoRaster>(area, scale);
}

// The memory becomes an image surface of its own; the context keeps it alive, and the surface is
// flushed into the memory as the drawing ends with the context.
std::unique_ptr<Drawing> CairoBackEnd::DrawInto(std::uint32_t* pixels, std::size_t stride,
                                                const PixelRect& area, int scale) const {
  const CairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, int(area.x1 - area.x0) * scale,
      int(area.y1 - area.y0) * scale, int(stride * sizeof(std::uint32_t))));
  if (scale != 1) cairo_surface_set_device_scale(surface.get(), scale, scale);
  CairoContext cr(cairo_create(surface.get()));
  if (area.x0 != 0 || area.y0 != 0) cairo_translate(cr.get(), -double(area.x0), -double(area.y0));
  return std::make_unique<CairoDrawing>(std::move(cr));
}

std::uint64_t FillsInMemory() {
  return fills_in_memory;
}

void DrawPicture(cairo_t* cr, const PicturePlacement& placement, const PixelRect& clip) {
  if (placement.picture) DrawPictureArea(cr, *placement.picture, placement, clip);
}

}  // namespace clb::raster
