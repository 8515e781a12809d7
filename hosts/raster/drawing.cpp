// The drawing a back end gives for memory of the caller's when it cannot draw in that memory
// itself: the drawing goes to a raster of the back end's, whose pixels are copied to the memory
// when the drawing ends. Each call is passed on as it is, so the pixels are the raster's.
#include "clb/hosts/raster/drawing.h"

#include <algorithm>

namespace clb::raster {
namespace {

class CopiedDrawing final : public Drawing {
 public:
  CopiedDrawing(std::unique_ptr<KeptRaster> raster, std::uint32_t* pixels, std::size_t stride,
                std::size_t width)
      : raster_(std::move(raster)),
        drawing_(raster_->Draw()),
        pixels_(pixels),
        stride_(stride),
        width_(width) {}

  // The raster's rows are copied to the caller's memory once its drawing is done.
  ~CopiedDrawing() override {
    drawing_.reset();
    const std::vector<std::uint32_t> drawn = raster_->Pixels();
    const std::size_t rows = width_ == 0 ? 0 : drawn.size() / width_;
    for (std::size_t y = 0; y < rows; ++y) {
      std::copy_n(drawn.data() + y * width_, width_, pixels_ + y * stride_);
    }
  }

  void PushClip(const PixelRect& clip) override { drawing_->PushClip(clip); }
  void PopClip() override { drawing_->PopClip(); }
  void Fill(const PixelRect& rect, Rgb colour) override { drawing_->Fill(rect, colour); }
  void Replace(const PixelRect& rect, Rgb colour) override { drawing_->Replace(rect, colour); }
  void Text(const FontSpec& font, const std::string& utf8, Rgb colour, double x, double y,
            const PixelRect& clip) override {
    drawing_->Text(font, utf8, colour, x, y, clip);
  }
  void PaintPicture(const Picture& picture, const PictureArea& area,
                    const PixelRect& clip) override {
    drawing_->PaintPicture(picture, area, clip);
  }
  void PaintTiles(const Picture& picture, const PixelRect& copies, const PixelRect& clip) override {
    drawing_->PaintTiles(picture, copies, clip);
  }
  void Raster(const KeptRaster& raster, bool replace) override {
    drawing_->Raster(raster, replace);
  }

 private:
  std::unique_ptr<KeptRaster> raster_;
  std::unique_ptr<Drawing> drawing_;
  std::uint32_t* pixels_;
  std::size_t stride_;
  std::size_t width_;
};

}  // namespace

// The copies do not overlap, so their order among themselves does not matter.
void PaintTilesOneByOne(Drawing& drawing, const Picture& picture, const PixelRect& copies,
                        const PixelRect& clip) {
  const std::int64_t w = picture.Width(), h = picture.Height();
  const PixelRect area = copies.Intersect(clip);
  if (w <= 0 || h <= 0 || area.Empty()) return;
  // The columns and rows of copies that meet the clip.
  const std::int64_t first = FloorDiv(area.x0 - copies.x0, w);
  const std::int64_t last = FloorDiv(area.x1 - 1 - copies.x0, w);
  const std::int64_t top = FloorDiv(area.y0 - copies.y0, h);
  const std::int64_t bottom = FloorDiv(area.y1 - 1 - copies.y0, h);
  PictureArea tile;
  tile.w1 = tile.w2 = double(w);
  tile.h1 = tile.h2 = double(h);
  for (std::int64_t c = first; c <= last; ++c) {
    tile.x1 = double(copies.x0 + c * w);
    for (std::int64_t r = top; r <= bottom; ++r) {
      tile.y1 = double(copies.y0 + r * h);
      drawing.PaintPicture(picture, tile, clip);
    }
  }
}

void Drawing::PaintTiles(const Picture& picture, const PixelRect& copies, const PixelRect& clip) {
  PaintTilesOneByOne(*this, picture, copies, clip);
}

std::unique_ptr<Drawing> DrawingBackEnd::DrawInto(std::uint32_t* pixels, std::size_t stride,
                                                  const PixelRect& area, int scale) const {
  const std::size_t width = std::size_t(area.x1 - area.x0) * std::size_t(scale);
  return std::make_unique<CopiedDrawing>(MakeRaster(area, scale), pixels, stride, width);
}

}  // namespace clb::raster
