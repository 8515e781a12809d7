// The persistent image of a picture box, kept as a record of drawing entries rather than as
// pixels: the list canvas of a long list is hundreds of thousands of rows tall, and only the rows
// in view are ever turned into pixels.
//
// Each entry knows the pixel rectangle it can touch (its box) and is clipped to that box when it
// draws, so that leaving out an entry outside the rows asked for, or one that a later opaque entry
// hides entirely, can never change a pixel. Clearing drops every entry. An opaque fill, or an
// opaque picture copied at its own size to whole pixels, drops the earlier entries whose boxes it
// covers. A picture copied at its own size to whole pixels, followed at once by more copies of it
// that continue a grid (the next one directly below in the same column, or the top of the next
// column of a run as long as the first), becomes one tile-grid entry that grows with each copy:
// a tiled background of tens of thousands of tiles costs one entry, and drawing it draws only
// the tiles that meet the rows asked for. Entries are indexed by buckets of 256 rows (an entry
// spanning more than eight buckets goes on a short list of wide entries instead), so that
// recording, dropping and rasterizing cost what lies near the rows concerned. A bucket that still
// fills up (drawings that no single later fill covers) is folded into one opaque snapshot of its
// rows, which keeps the record bounded by the rows touched.
//
// A deferred entry's texts may ink rows far from their own (line breaks, marks stacked on a
// letter), which is known only once they are looked at, so its box is the whole canvas. When it
// is first drawn, the texts that its painter names as tall are measured, and every later drawing of
// any part of the canvas draws those whose ink meets it: no part depends on what was drawn before,
// nor on a bucket folded into a snapshot.
//
// The same canvas can instead keep one full raster and draw each entry into it at once; the
// record is checked against that, and small surfaces may use it.
//
// Either way the canvas notes which rows each change may have touched (an entry's box, every row
// for a clearing or a new size), so that whoever keeps pixels of it can redo just those rows.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clb/core/colours.h"
#include "clb/host/picture.h"
#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/raster/text.h"
#include "clb/host/surfaces.h"

namespace clb::raster {

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  PixelRect Intersect(const PixelRect& o) const;
  bool Contains(const PixelRect& o) const;
  bool Meets(const PixelRect& o) const { return !Intersect(o).Empty(); }
  std::int64_t Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

// The smallest pixel rectangle holding the real rectangle; empty for NaN or an absurd value.
PixelRect OutwardRect(double x0, double y0, double x1, double y1);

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

class Canvas {
 public:
  explicit Canvas(ImageKeeping keeping);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The box's size in pixels: later drawing is clipped to it; what was drawn stays as it was.
  void SetSize(std::int64_t width, std::int64_t height);

  void Clear(Rgb colour);
  void Fill(const PixelRect& rect, Rgb colour);
  void Text(double x, double y, std::shared_ptr<const FontSpec> font, std::string utf8,
            const TextLayout& layout, Rgb colour);
  // The picture is held only when the call is recorded as an entry of its own.
  void Picture(const PictureRef& picture, const PictureArea& area);
  void Deferred(double top, double bottom, std::shared_ptr<const DeferredPainter> painter,
                std::shared_ptr<const FontSpec> font, Rgb colour);

  // Whether the canvas has been cleared, so that its drawing covers every pixel.
  bool Cleared() const { return cleared_; }
  // Draws the canvas's part `strip` onto cr, whose user space is set to canvas coordinates and
  // clipped to the strip, over whatever cr holds there.
  void RenderInto(cairo_t* cr, const PixelRect& strip) const;
  std::size_t RecordCount() const { return entries_.size() - free_slots_.size(); }

  // The rows whose pixels may have changed since the last call: every row, or some bands of rows
  // y0 <= y < y1 (possibly overlapping). Taking them starts a new, empty list.
  struct ChangedRows {
    bool all = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
  };
  ChangedRows TakeChangedRows();

  // One drawing call as recorded, or a grid of picture copies.
  struct Entry {
    enum class Kind { Fill, Text, Picture, Tiles, Deferred };
    Kind kind = Kind::Fill;
    std::uint64_t seq = 0;  // the recording order, from 1; 0 in a free slot
    PixelRect box;          // every pixel the entry may touch; it is clipped to this box
    Rgb colour;
    double x = 0, y = 0;
    std::shared_ptr<const FontSpec> font;
    std::string text;
    PicturePlacement placement;
    std::shared_ptr<const DeferredPainter> painter;
    // A deferred entry's texts whose ink may reach far from where they are printed, with the
    // pixels their ink may touch: found when the entry is first drawn.
    struct FarText {
      Long key = 0;
      PixelRect ink;
    };
    mutable std::optional<std::vector<FarText>> far_texts;
    // A tile grid: copies of the placement's picture at its own size, laid column by column
    // from the placement's place, each column `column_rows` copies (the first column, while it
    // is the only one, and the last column so far, `last_rows`).
    std::int64_t columns = 1, column_rows = 0, last_rows = 1;

    std::int64_t TileWidth() const { return placement.picture->Width(); }
    std::int64_t TileHeight() const { return placement.picture->Height(); }
    std::int64_t Left() const { return std::int64_t(placement.x1); }
    std::int64_t Top() const { return std::int64_t(placement.y1); }
    std::int64_t RowsIn(std::int64_t column) const;
    // Every pixel the grid's copies cover, before the canvas's bounds.
    PixelRect GridRect() const;

    void Draw(cairo_t* cr, const PixelRect& strip) const;
    void DrawTiles(cairo_t* cr, const PixelRect& clip) const;
    void DrawDeferred(cairo_t* cr, const PixelRect& clip) const;
  };

 private:
  // Where an entry is kept in entries_.
  using Slot = std::uint32_t;
  static constexpr Slot kNoSlot = UINT32_MAX;

  Slot Add(Entry entry, const PixelRect* cover);
  bool IsNewest(Slot slot) const;
  PixelRect RowsOf(double top, double bottom) const;
  bool ExtendGrid(const PictureRef& picture, const PictureArea& area);
  void Reindex(Slot slot, const PixelRect& was, const PixelRect& is);
  void DropCovered(const PixelRect& cover);
  void Remove(Slot slot);
  void CompactIfCrowded(std::int64_t bucket);
  // The slots of the entries whose boxes meet `rect`, in recording order.
  std::vector<Slot> EntriesMeeting(const PixelRect& rect) const;
  void NoteChanged(const PixelRect& box);

  ImageKeeping keeping_;
  PixelRect bounds_;
  bool cleared_ = false;
  Rgb base_;
  std::uint64_t next_seq_ = 1;
  // The entries in slots that a removed one leaves free for the next; a clearing empties the
  // list but keeps its storage, so that a redraw records its entries without allocating.
  std::vector<Entry> entries_;
  std::vector<Slot> free_slots_;
  // The slots of the entries touching each bucket of rows, and of the wide ones, in recording
  // order.
  std::map<std::int64_t, std::vector<Slot>> buckets_;
  std::vector<Slot> wide_;
  // The last entry recorded, when it is a picture copied at its own size that a next copy may
  // extend to a grid.
  Slot growing_grid_ = kNoSlot;
  cairo_surface_t* raster_ = nullptr;  // the full raster, when keeping one
  ChangedRows changed_;
};

// Draws a placement onto cr (user space in canvas coordinates) within `clip`.
void DrawPicture(cairo_t* cr, const PicturePlacement& placement, const PixelRect& clip);

}  // namespace clb::raster
