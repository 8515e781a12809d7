// The geometry a list canvas is recorded and drawn in: whole-pixel rectangles, where a picture
// (or a part of it) lands, and the pixels a text may touch. It is plain arithmetic shared by the
// record, which boxes its entries with it, and by the back ends, which clip their drawing with it,
// so that both agree to the pixel on what an entry can change.
#pragma once

#include <cstdint>

#include "clb/host/picture.h"
#include "clb/hosts/raster/font_attributes.h"

namespace clb::raster {

class TextMetrics;

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  // Both are asked for every entry a record lookup meets, so they are inline.
  PixelRect Intersect(const PixelRect& o) const {
    const PixelRect r{x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1,
                      y1 < o.y1 ? y1 : o.y1};
    return r.Empty() ? PixelRect{} : r;
  }
  bool Contains(const PixelRect& o) const {
    return !o.Empty() && o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
  }
  bool Meets(const PixelRect& o) const { return !Intersect(o).Empty(); }
  std::int64_t Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

// The smallest pixel rectangle holding the real rectangle; empty for NaN or an absurd value.
PixelRect OutwardRect(double x0, double y0, double x1, double y1) noexcept;

// A surface's side in whole pixels: rounded, halves to the even neighbour, and held to 2^30;
// 0 for a side that is not positive, NaN included.
std::int64_t WholePixels(double side);

// a / b rounded towards minus infinity, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);

// Beyond this distance from the strip drawn, or this stretch factor, nothing can be shown
// sensibly and a back end's fixed-point coordinates would overflow: such drawing shows nothing.
inline constexpr double kMaxCoordinate = 16777216.0;
inline constexpr double kMaxStretch = 32768.0;

// Where a picture, or a part of it, goes on a canvas: the source part (x2, y2, w2, h2) stretched
// to the destination (x1, y1, w1, h1).
struct PictureArea {
  double x1 = 0, y1 = 0, w1 = 0, h1 = 0;
  double x2 = 0, y2 = 0, w2 = 0, h2 = 0;
};

// A picture placed so on a canvas.
struct PicturePlacement : PictureArea {
  PictureRef picture;
};

// The source part that lies on the picture, and where it lands.
struct VisiblePart {
  double sx0, sy0, sx1, sy1;  // source
  double dx0, dy0, dx1, dy1;  // destination
  double kx, ky;              // stretch
  bool exact;                 // an unscaled copy to whole-pixel offsets
};

// Finds the part of the picture that an area shows; false when it shows nothing.
bool FindVisiblePart(const Picture& picture, const PictureArea& p, VisiblePart& part);
// What an opaque picture copied exactly covers for sure: the whole pixels inside its landing.
PixelRect CoveredByPicture(const Picture& picture, const VisiblePart& part);
// Whether an area copies the whole picture at its own size to whole pixels: one tile of a grid.
bool IsOwnSizeCopy(const Picture& picture, const PictureArea& p, const VisiblePart& part);

// Every pixel a text drawn at (x, y) may touch, and its logical box.
PixelRect TextBoxAt(const TextMetrics& layout, double x, double y) noexcept;
// The same from a text's ink and logical extents.
PixelRect TextBoxOf(const TextBox& ink, const TextBox& logical, double x, double y) noexcept;
// Whether a text drawn at (x, y) may change a pixel of the clip.
bool MayTouch(const TextMetrics& layout, double x, double y, const PixelRect& clip) noexcept;
// Whether a text at (x, y) is near enough the clip to be drawn at all.
bool NearStrip(double x, double y, const PixelRect& clip);

}  // namespace clb::raster
