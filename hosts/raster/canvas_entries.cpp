#include "clb/hosts/raster/canvas_entries.h"

#include <algorithm>
#include <memory>
#include <new>

#include "clb/core/text_encoding.h"
#include "clb/hosts/raster/platform.h"

namespace clb::raster {
namespace {

// The deferred painter's view of the canvas: the canvas's own text and picture calls, in the
// font and colour of the entry, within the clip.
class ReplayDrawing : public DeferredDrawing {
 public:
  ReplayDrawing(Drawing& drawing, const FontSpec& font, Rgb colour, const PixelRect& clip)
      : drawing_(drawing), font_(font), colour_(colour), clip_(clip) {}

  void PrintAt(Single x, Single y, const std::u16string& text) override {
    drawing_.Text(font_, DrawableUtf8FromUtf16(text), colour_, x, y, clip_);
  }
  void PaintPictureStretched(const Picture& picture, Single x, Single y, Single w,
                             Single h) override {
    PictureArea area;
    area.x1 = x;
    area.y1 = y;
    area.w1 = w;
    area.h1 = h;
    area.w2 = picture.Width();
    area.h2 = picture.Height();
    drawing_.PaintPicture(picture, area, clip_);
  }

 private:
  Drawing& drawing_;
  const FontSpec& font_;
  Rgb colour_;
  PixelRect clip_;
};

// Each entry kind drawn within a clip that lies inside its box.
struct DrawWithin {
  Drawing& drawing;
  const PixelRect& clip;

  void operator()(const FillEntry& fill) const { drawing.Fill(clip, fill.colour); }
  void operator()(const TextEntry& text) const {
    drawing.Text(*text.font, text.text, text.colour, text.x, text.y, clip);
  }
  void operator()(const PictureEntry& picture) const {
    if (picture.placement.picture) {
      drawing.PaintPicture(*picture.placement.picture, picture.placement, clip);
    }
  }
  void operator()(const TileGrid& grid) const;
  void operator()(const DeferredEntry& deferred) const;
};

// The grid's full columns, then its last column when that is shorter: each a rectangle of copies
// for the back end, which draws those that meet the clip as the picture entries they were
// recorded as.
void DrawWithin::operator()(const TileGrid& grid) const {
  if (grid.under) drawing.Fill(clip, *grid.under);
  const std::int64_t w = grid.TileWidth(), h = grid.TileHeight();
  const std::int64_t full = grid.last_rows == grid.column_rows ? grid.columns : grid.columns - 1;
  const std::int64_t right = grid.Left() + full * w;
  if (full > 0) {
    drawing.PaintTiles(*grid.picture,
                       {grid.Left(), grid.Top(), right, grid.Top() + grid.column_rows * h}, clip);
  }
  if (full < grid.columns) {
    drawing.PaintTiles(*grid.picture,
                       {right, grid.Top(), right + w, grid.Top() + grid.last_rows * h}, clip);
  }
}

// The painter's texts that may ink far from where they are printed, each laid out to measure its
// ink.
std::vector<DeferredEntry::FarText> FindFarTexts(const DeferredPainter& painter,
                                                 const FontSpec& font) {
  std::vector<DeferredEntry::FarText> found;
  painter.ForEachTallText([&](Long key, Single x, Single y, const std::u16string& text) {
    found.push_back(
        {key, TextBoxAt(*ThePlatform().Layout(font, DrawableUtf8FromUtf16(text)), x, y)});
  });
  return found;
}

// The painter draws the parts near the clip's rows itself; the far texts whose ink meets the clip
// are named to it.
void DrawWithin::operator()(const DeferredEntry& deferred) const {
  ReplayDrawing replay(drawing, *deferred.font, deferred.colour, clip);
  try {
    if (!deferred.far_texts) deferred.far_texts = FindFarTexts(*deferred.painter, *deferred.font);
    std::vector<Long> far;
    for (const DeferredEntry::FarText& text : *deferred.far_texts) {
      if (text.ink.Meets(clip)) far.push_back(text.key);
    }
    deferred.painter->Paint(replay, Long(clip.y0), Long(clip.y1), far);
  } catch (...) {
    // A painter must not fail; if one does, the rest of its band stays as it is.
  }
}

}  // namespace

PixelRect TileGrid::GridRect() const {
  const std::int64_t rows = columns > 1 ? column_rows : last_rows;
  return PixelRect{Left(), Top(), Left() + columns * TileWidth(), Top() + rows * TileHeight()};
}

bool CanvasEntry::HidesItsBox() const {
  if (std::holds_alternative<FillEntry>(call)) return true;
  const TileGrid* grid = std::get_if<TileGrid>(&call);
  if (!grid || !grid->picture) return false;
  if (grid->under) return true;
  const bool even = grid->columns == 1 || grid->last_rows == grid->column_rows;
  return even && grid->GridRect().Contains(box) && PixelsOf(*grid->picture).IsOpaque();
}

void CanvasEntry::Draw(Drawing& drawing, const PixelRect& strip) const {
  const PixelRect clip = box.Intersect(strip);
  if (clip.Empty()) return;
  drawing.PushClip(clip);
  std::visit(DrawWithin{drawing, clip}, call);
  drawing.PopClip();
}

EntrySlots::~EntrySlots() {
  Clear();
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    std::allocator<CanvasEntry>().deallocate(blocks_[k], kFirstBlock << k);
  }
}

void EntrySlots::RoomForOneMore() {
  if (size_ < capacity_) return;
  // Step: the list of blocks has room before the block is taken, so nothing is lost.
  blocks_.reserve(blocks_.size() + 1);
  const std::size_t slots = kFirstBlock << blocks_.size();
  blocks_.push_back(std::allocator<CanvasEntry>().allocate(slots));
  capacity_ += slots;
}

void EntrySlots::AddOne() noexcept {
  ::new (static_cast<void*>(Address(size_))) CanvasEntry();
  ++size_;
}

void EntrySlots::Clear() noexcept {
  for (std::size_t slot = 0; slot < size_; ++slot) std::destroy_at(Address(slot));
  size_ = 0;
}

}  // namespace clb::raster
