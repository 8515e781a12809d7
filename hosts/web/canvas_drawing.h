// The canvas record's drawing primitives on an HTML canvas 2D context: a Drawing on a context,
// and the kept rasters as OffscreenCanvases. Fills, clips and pictures at their own size land on
// whole pixels, where the canvas gives exactly the pixels the native back end gives. A scaled
// picture is not left to the canvas's smoothing, which matches none of the native filters: the
// host's stretcher computes its device pixels, which the canvas then lays over one to one. A kept
// raster is read back premultiplied, as pictures keep their pixels.
//
// Reading a canvas back costs the page a drawing of everything drawn on it since and then a few
// nanoseconds a pixel, and a text costs it a call for each cluster, so a drawing in memory asks
// the canvas only for what the module cannot do itself. An opaque fill on whole pixels is exactly
// its colour, and goes into the memory as well as onto the canvas (a text drawn later over it
// needs it there), so only the box around the texts, pictures and rasters drawn is read. A text
// drawn on one colour inks the same pixels wherever it lands at the same fraction of a device
// pixel, so its pixels are kept, and a row drawn again is copied into the memory.
//
// A context lives in the page's table of contexts (Module.clbContexts) under a handle, which the
// text code draws on too; the object that made a context frees it when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/picture_stretch.h"

namespace clb::web {

// A 2D context of an OffscreenCanvas of its own, `width` x `height` device pixels, every pixel
// transparent; freed with the object.
class CanvasContext {
 public:
  CanvasContext(int width, int height);
  ~CanvasContext();
  CanvasContext(const CanvasContext&) = delete;
  CanvasContext& operator=(const CanvasContext&) = delete;

  // The handle of the context in Module.clbContexts.
  int Handle() const { return handle_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Every device pixel, row by row, premultiplied ARGB32.
  std::vector<std::uint32_t> Pixels() const;
  // The `width` x `height` device pixels from (x, y), premultiplied ARGB32, into rows `stride`
  // pixels apart at `out`.
  void ReadInto(int x, int y, int width, int height, std::uint32_t* out, std::size_t stride) const;

 private:
  int handle_;
  int width_;
  int height_;
};

// Draws on a 2D context whose coordinates are canvas coordinates, at `scale` (1 to 8) device
// pixels per canvas pixel, with the context's top-left device pixel at canvas `origin`. The
// context is borrowed. Clips are whole-pixel rectangles, so a fill is cut to the clip here, which
// gives the pixels the canvas's clip gives; the canvas is clipped only before what the module
// cannot cut itself (text, pictures, rasters), which saves a clip and its undoing for each fill.
class CanvasDrawing : public raster::Drawing {
 public:
  explicit CanvasDrawing(int context, int scale = 1, raster::CanvasPoint origin = {})
      : context_(context), scale_(scale), origin_(origin) {}

  void PushClip(const raster::PixelRect& clip) override;
  void PopClip() override;
  void Fill(const raster::PixelRect& rect, Rgb colour) override;
  void Replace(const raster::PixelRect& rect, Rgb colour) override;
  void Text(const raster::FontSpec& font, const std::string& utf8, Rgb colour, double x, double y,
            const raster::PixelRect& clip) override;
  void PaintPicture(const Picture& picture, const raster::PictureArea& area,
                    const raster::PixelRect& clip) override;
  void Raster(const raster::KeptRaster& raster, bool replace) override;

 protected:
  // A text about to be drawn: `box` is where it may ink, within the clips pushed.
  struct TextToDraw {
    const raster::FontSpec& font;
    const std::string& utf8;
    Rgb colour;
    double x, y;
    raster::PixelRect box;
  };
  // What a drawing that keeps pixels of its own hears. An opaque fill of `part` (already within
  // the clips): true when the canvas need not have it yet. A text: true when the drawing drew it
  // itself. Each of the others is about to draw on the canvas, and the canvas must then hold
  // every pixel drawn so far. A box outside which the canvas alone drew nothing since, and a
  // text the canvas drew.
  virtual bool TakeFill(const raster::PixelRect& /*part*/, Rgb /*colour*/) { return false; }
  virtual bool TakeText(const TextToDraw& /*text*/) { return false; }
  virtual void BeforeCanvas() {}
  virtual void Drew(const raster::PixelRect& /*box*/) {}
  virtual void DrewText(const TextToDraw& text) { Drew(text.box); }

 private:
  // The canvas clipped to the clips pushed, unless it is already.
  void ClipCanvas();
  // The rectangle within the clips pushed.
  raster::PixelRect Clipped(const raster::PixelRect& rect) const;

  int context_;
  int scale_;
  raster::CanvasPoint origin_;
  std::vector<raster::PixelRect> clips_;  // each pushed clip within those before it
  std::vector<std::size_t> clipped_;      // how many clips there were at each clip of the canvas
};

// Makes OffscreenCanvases for the canvas's kept rasters. A drawing in the caller's memory goes to
// one scratch context kept for it (a frame draws a strip or two, and a new canvas for each costs
// more than drawing it); its fills go into the memory too, and the box of what else it drew is
// read back into the memory when the drawing ends.
class CanvasBackEnd final : public raster::DrawingBackEnd {
 public:
  static const CanvasBackEnd& Instance();
  // A raster of `area` holding `scale` x `scale` device pixels for each of its pixels, drawn on in
  // canvas coordinates.
  std::unique_ptr<raster::KeptRaster> MakeRaster(const raster::PixelRect& area,
                                                 int scale = 1) const override;
  std::unique_ptr<raster::Drawing> DrawInto(std::uint32_t* pixels, std::size_t stride,
                                            const raster::PixelRect& area,
                                            int scale = 1) const override;
};

}  // namespace clb::web
