// The back end a list canvas draws with: the few drawing primitives its entries need, on a surface
// given in canvas coordinates, and the rasters the canvas keeps of its own (a full raster, or the
// snapshot a crowded bucket is folded into). The canvas record calls these and nothing else, so
// the same record can be drawn by another back end; a back end knows nothing of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clb/core/colours.h"
#include "clb/hosts/raster/canvas_geometry.h"
#include "clb/hosts/raster/font_attributes.h"

namespace clb::raster {

// The widest and tallest raster a back end must be able to make.
inline constexpr std::int64_t kMaxRasterSide = 32767;

class KeptRaster;
class Drawing;

// The copies of Drawing::PaintTiles that meet the clip, one PaintPicture each.
void PaintTilesOneByOne(Drawing& drawing, const Picture& picture, const PixelRect& copies,
                        const PixelRect& clip);

// A surface being drawn on, in canvas coordinates. Each primitive draws over what is there.
class Drawing {
 public:
  virtual ~Drawing() = default;
  // Later drawing stays within `clip` (and any clip pushed before) until the matching PopClip.
  virtual void PushClip(const PixelRect& clip) = 0;
  virtual void PopClip() = 0;
  virtual void Fill(const PixelRect& rect, Rgb colour) = 0;
  // Every pixel of `rect` becomes `colour`, whatever it held.
  virtual void Replace(const PixelRect& rect, Rgb colour) = 0;
  // A text with its layout's top-left corner at (x, y); nothing when it cannot touch the clip.
  virtual void Text(const FontSpec& font, const std::string& utf8, Rgb colour, double x, double y,
                    const PixelRect& clip) = 0;
  // A picture placed by `area`, within the clip.
  virtual void PaintPicture(const Picture& picture, const PictureArea& area,
                            const PixelRect& clip) = 0;
  // Copies of the picture at its own size side by side, the first with its top-left corner at
  // (copies.x0, copies.y0), over the rectangle `copies` (a whole number of them each way), within
  // the clip. They are drawn as PaintPicture draws each copy, one by one; a back end that draws
  // them at once gives the same pixels.
  virtual void PaintTiles(const Picture& picture, const PixelRect& copies, const PixelRect& clip);
  // A raster of the same back end at its place; `replace` takes its pixels as they are, alpha too.
  virtual void Raster(const KeptRaster& raster, bool replace) = 0;
};

// Pixels of a part of the canvas that the canvas keeps of its own.
class KeptRaster {
 public:
  virtual ~KeptRaster() = default;
  // A drawing onto the raster, in canvas coordinates; the raster holds its part of them.
  virtual std::unique_ptr<Drawing> Draw() = 0;
  // The part's pixels, row by row (premultiplied ARGB), at the raster's scale.
  virtual std::vector<std::uint32_t> Pixels() = 0;
};

class DrawingBackEnd {
 public:
  virtual ~DrawingBackEnd() = default;
  // A raster of the part `area` (at most kMaxRasterSide each way), every pixel transparent. At a
  // `scale` above 1 it holds that many device pixels per canvas pixel each way, and is drawn on
  // in canvas coordinates all the same.
  virtual std::unique_ptr<KeptRaster> MakeRaster(const PixelRect& area, int scale = 1) const = 0;
  // A drawing of the part `area` at `scale` made straight in memory the caller owns: `pixels`
  // (premultiplied ARGB, `stride` pixels from one row to the next) hold the part's device pixels
  // and are final once the drawing is destroyed. What they held before may show under the
  // drawing or not, so a caller draws over every pixel first. A back end that cannot draw in
  // such memory draws on a raster of its own and copies it there at the end.
  virtual std::unique_ptr<Drawing> DrawInto(std::uint32_t* pixels, std::size_t stride,
                                            const PixelRect& area, int scale = 1) const;
};

}  // namespace clb::raster
