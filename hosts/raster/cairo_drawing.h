// The canvas's drawing primitives in cairo: a Drawing on a cairo context, the rasters kept as
// cairo image surfaces, and the picture copy that the picture box also uses for its own Picture.
// Pictures and texts are drawn so that the result does not depend on which strip of the canvas
// is being drawn: only whole-pixel translations, and a stretched picture scaled once into a
// surface of its own anchored on whole pixels.
//
// A surface with a device scale (a HiDPI frame) is drawn on in canvas coordinates all the same:
// texts are drawn at the device's resolution, and every picture, even one at its own size, is
// scaled with the filter all hosts share at such a scale. The kept rasters hold canvas pixels, so
// they show each pixel as a square of device pixels.
//
// A tiled background is drawn a rectangle of copies at a time, not copy by copy: a band of rows
// meets a few dozen copies of a small tile, and cairo's cost per paint is many times that of the
// pixels. One copy is made as cairo would draw it (scaled once at a device scale) and repeated,
// which gives the same pixels wherever copies land whole device pixels apart; an opaque copy on a
// plain image surface is copied straight into its memory, row by row, as cairo repeats a narrow
// picture in short runs. Anywhere else the copies are drawn one by one.
//
// Fills are the canvas's most frequent drawing (a row's background, each part a frame clears);
// in the plain case of TargetMemory an opaque colour's pixel is written straight into the memory.
#pragma once

#include <cairo.h>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/target_memory.h"

namespace clb::raster {

// Draws on a cairo context whose user space is in canvas coordinates. The context is borrowed,
// or owned when given as a handle.
class CairoDrawing final : public Drawing {
 public:
  explicit CairoDrawing(cairo_t* cr) : cr_(cr) {}
  explicit CairoDrawing(CairoContext owned) : owned_(std::move(owned)), cr_(owned_.get()) {}

  void PushClip(const PixelRect& clip) override;
  void PopClip() override;
  void Fill(const PixelRect& rect, Rgb colour) override;
  void Replace(const PixelRect& rect, Rgb colour) override;
  void Text(const FontSpec& font, const std::string& utf8, Rgb colour, double x, double y,
            const PixelRect& clip) override;
  void PaintPicture(const Picture& picture, const PictureArea& area,
                    const PixelRect& clip) override;
  void PaintTiles(const Picture& picture, const PixelRect& copies, const PixelRect& clip) override;
  void Raster(const KeptRaster& raster, bool replace) override;

 private:
  // The target's memory, opened at the first write since the clip last changed; none when it
  // cannot be written directly.
  const TargetMemory* Memory();

  CairoContext owned_;
  cairo_t* cr_;
  TargetMemory memory_;
  bool memory_known_ = false, memory_open_ = false;
};

// Makes cairo image surfaces for the canvas's kept rasters.
class CairoBackEnd final : public DrawingBackEnd {
 public:
  static const CairoBackEnd& Instance();
  std::unique_ptr<KeptRaster> MakeRaster(const PixelRect& area, int scale = 1) const override;
  std::unique_ptr<Drawing> DrawInto(std::uint32_t* pixels, std::size_t stride,
                                    const PixelRect& area, int scale = 1) const override;
};

// How many fills and replacements have been written straight into a surface's memory, in the
// whole process.
std::uint64_t FillsInMemory();

// Draws a placement onto cr (user space in canvas coordinates) within `clip`.
void DrawPicture(cairo_t* cr, const PicturePlacement& placement, const PixelRect& clip);

}  // namespace clb::raster
