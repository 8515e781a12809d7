#include "clb/hosts/raster/canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "clb/core/numbers.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

PixelRect OutwardRect(double x0, double y0, double x1, double y1) noexcept {
  static constexpr double kLimit = 4.0e18;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return {};
  }
  auto clamp = [](double v) { return std::clamp(v, -kLimit, kLimit); };
  return PixelRect{std::int64_t(std::floor(clamp(x0))), std::int64_t(std::floor(clamp(y0))),
                   std::int64_t(std::ceil(clamp(x1))), std::int64_t(std::ceil(clamp(y1)))};
}

std::int64_t WholePixels(double side) {
  constexpr double kMaxSide = double(1ll << 30);
  if (!(side > 0)) return 0;
  return std::int64_t(RoundHalfEven(std::min(side, kMaxSide)));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool FindVisiblePart(const Picture& picture, const PictureArea& p, VisiblePart& part) {
  if (!picture.HasImage()) return false;
  if (!Finite({p.x1, p.y1, p.w1, p.h1, p.x2, p.y2, p.w2, p.h2})) return false;
  if (p.w1 <= 0 || p.h1 <= 0 || p.w2 <= 0 || p.h2 <= 0) return false;
  part.kx = p.w1 / p.w2;
  part.ky = p.h1 / p.h2;
  if (part.kx > kMaxStretch || part.ky > kMaxStretch || part.kx < 1 / kMaxStretch ||
      part.ky < 1 / kMaxStretch) {
    return false;
  }
  part.sx0 = std::max(p.x2, 0.0);
  part.sy0 = std::max(p.y2, 0.0);
  part.sx1 = std::min(p.x2 + p.w2, double(picture.Width()));
  part.sy1 = std::min(p.y2 + p.h2, double(picture.Height()));
  if (part.sx1 <= part.sx0 || part.sy1 <= part.sy0) return false;
  part.dx0 = p.x1 + (part.sx0 - p.x2) * part.kx;
  part.dy0 = p.y1 + (part.sy0 - p.y2) * part.ky;
  part.dx1 = p.x1 + (part.sx1 - p.x2) * part.kx;
  part.dy1 = p.y1 + (part.sy1 - p.y2) * part.ky;
  if (!Finite({part.dx0, part.dy0, part.dx1, part.dy1})) return false;
  part.exact = part.kx == 1 && part.ky == 1 && std::floor(p.x1 - p.x2) == p.x1 - p.x2 &&
               std::floor(p.y1 - p.y2) == p.y1 - p.y2;
  return true;
}

PixelRect CoveredByPicture(const Picture& picture, const VisiblePart& part) {
  if (!PixelsOf(picture).IsOpaque() || !part.exact) return {};
  PixelRect cover{std::int64_t(std::ceil(part.dx0)), std::int64_t(std::ceil(part.dy0)),
                  std::int64_t(std::floor(part.dx1)), std::int64_t(std::floor(part.dy1))};
  return cover;
}

bool IsOwnSizeCopy(const Picture& picture, const PictureArea& p, const VisiblePart& part) {
  return part.exact && p.x2 == 0 && p.y2 == 0 && p.w2 == picture.Width() &&
         p.h2 == picture.Height();
}

// The ink may land up to a pixel away from where the extents say (glyphs are placed on whole
// pixels), so the ink box gets a pixel more on every side; the logical box is kept as it is.
PixelRect TextBoxAt(const TextMetrics& layout, double x, double y) noexcept {
  return TextBoxOf(layout.Ink(), layout.Logical(), x, y);
}

PixelRect TextBoxOf(const TextBox& ink, const TextBox& logical, double x, double y) noexcept {
  double x0 = x + logical.x0, y0 = y + logical.y0, x1 = x + logical.x1, y1 = y + logical.y1;
  if (ink.x1 > ink.x0 && ink.y1 > ink.y0) {  // a blank text inks nothing
    x0 = std::min(x0, x + ink.x0 - 1);
    y0 = std::min(y0, y + ink.y0 - 1);
    x1 = std::max(x1, x + ink.x1 + 1);
    y1 = std::max(y1, y + ink.y1 + 1);
  }
  return OutwardRect(x0, y0, x1, y1);
}

// The box holds the logical box, so the ink, dearer to measure, is looked at only when that misses
// the clip.
bool MayTouch(const TextMetrics& layout, double x, double y, const PixelRect& clip) noexcept {
  const TextBox logical = layout.Logical();
  if (OutwardRect(x + logical.x0, y + logical.y0, x + logical.x1, y + logical.y1).Meets(clip)) {
    return true;
  }
  return TextBoxAt(layout, x, y).Meets(clip);
}

// Text far outside the strip cannot reach it, and a back end's coordinates would overflow.
bool NearStrip(double x, double y, const PixelRect& clip) {
  return std::fabs(x - double(clip.x0)) < kMaxCoordinate &&
         std::fabs(y - double(clip.y0)) < kMaxCoordinate;
}

}  // namespace clb::raster
