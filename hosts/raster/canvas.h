// The persistent image of a picture box, kept as a display list of drawing entries rather than
// as pixels: the list canvas of a long list is hundreds of thousands of rows tall, and only the
// rows in view are ever turned into pixels.
//
// Each entry knows the pixel rectangle it can touch (its box) and is clipped to that box when it
// draws, so that leaving out an entry outside the rows asked for, or one that a later opaque entry
// hides entirely, can never change a pixel. Clearing drops every entry. An opaque fill, or an
// opaque picture copied at its own size to whole pixels, drops the earlier entries whose boxes it
// covers. A redraw clears and then records its rows again as one deferred entry, so a clearing
// keeps a sole deferred entry's slot and font (letting go of its painter) for the next one to
// take; when that entry is a tall one alone, it stays on the index too, so that the redraw lists
// nothing. A picture copied at its own size to whole pixels, followed at once by more copies of it
// that continue a grid (the next one directly below in the same column, or the top of the next
// column of a run as long as the first), becomes one tile-grid entry that grows with each copy:
// a tiled background of tens of thousands of tiles costs one entry, and drawing it draws only
// the tiles that meet the rows asked for. A grid handed over whole, or a band cut from one,
// becomes such an entry at once; a picture that is a cut of a grid, painted at its own size to
// whole pixels, is kept as that cut (the tile, the grid's place and step, and the picture's
// rectangle as the clip), so that it holds no pixels of its own. Entries are found through a
// bucketed spatial index, so that recording, dropping and rasterizing cost what lies near the rows
// concerned. A strip whose rows all lie under opaque entries recorded later (the fill of a row
// just selected, the band of tiles of one just left) is drawn from the oldest of those: what
// lies beneath cannot show, so it is not drawn. A bucket that still fills up (drawings that no
// single later fill covers) is folded into one opaque snapshot of its rows, which keeps the record
// bounded by the rows touched.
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
//
// The record draws through a back end's primitives and rasters only; it knows no graphics library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clb/core/colours.h"
#include "clb/host/picture.h"
#include "clb/host/surfaces.h"
#include "clb/hosts/raster/bucket_index.h"
#include "clb/hosts/raster/canvas_entries.h"
#include "clb/hosts/raster/canvas_geometry.h"
#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::raster {

class Canvas {
 public:
  Canvas(ImageKeeping keeping, const DrawingBackEnd& back_end);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The box's size in pixels: later drawing is clipped to it; what was drawn stays as it was.
  void SetSize(std::int64_t width, std::int64_t height);
  // The size set again as it is: only what any setting of the size does besides.
  void KeepSize() { growing_grid_ = kNoSlot; }

  void Clear(Rgb colour);
  void Fill(const PixelRect& rect, Rgb colour);
  // The text is taken over; the font is shared, not copied.
  void Text(double x, double y, const std::shared_ptr<const FontSpec>& font, std::string&& utf8,
            const TextMetrics& layout, Rgb colour);
  // The picture is held only when the call is recorded as an entry of its own.
  void PaintPicture(const PictureRef& picture, const PictureArea& area);
  // The painter is copied only where it is recorded: the redraw of a list makes this call after
  // every change, and a call that leaves no copy to destroy on the way out is cheaper, most of
  // all where exceptions are caught in the page's JavaScript.
  void Deferred(double top, double bottom, const std::shared_ptr<const DeferredPainter>& painter,
                const std::shared_ptr<const FontSpec>& font, Rgb colour);
  // The run's copies of the picture at its own size, each cut to the run's rows.
  void PaintTiles(const PictureRef& picture, const TileRun& run);

  // The one grid that covers the whole canvas after a clearing, with nothing else recorded: then
  // the canvas shows the grid over its clearing colour (Base()), and nothing more.
  const TileGrid* SoleGrid() const;
  Rgb Base() const { return base_; }
  // Whether RenderInto leaves every pixel of `area` opaque, whatever lay there: a cleared record
  // draws its clearing colour, or opaque entries that hide it, over all of its bounds.
  bool HidesWhatLiesUnder(const PixelRect& area) const {
    return !raster_ && cleared_ && bounds_.Contains(area);
  }

  // Draws the canvas's part `strip` onto a drawing in canvas coordinates, clipped to the strip,
  // over whatever it holds there.
  void RenderInto(Drawing& drawing, const PixelRect& strip) const;
  std::size_t RecordCount() const { return entries_.Size() - free_slots_.size(); }
  // How many deferred entries so far took the slot of the one the clearing before them let go
  // of: a redraw that clears and records its rows again in one entry builds none.
  std::uint64_t ReusedDeferred() const { return reused_; }
  // How many entries have been listed on the index so far: a redraw of a tall list that clears
  // and records its rows again lists none.
  std::uint64_t IndexInserts() const { return index_.Inserts(); }
  // The bytes the record holds: its entries and their index, their texts, and the pixels of the
  // pictures they hold (each picture once).
  std::size_t Bytes() const;

  // The rows whose pixels may have changed since they were last forgotten: every row, or some
  // bands of rows y0 <= y < y1 (possibly overlapping).
  struct ChangedRows {
    bool all = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
  };
  const ChangedRows& Changed() const { return changed_; }
  // Starts a new, empty list of changed rows, which keeps its room for the next.
  void ForgetChanged() {
    changed_.all = false;
    changed_.bands.clear();
  }

 private:
  // Where an entry is kept in entries_.
  using Slot = BucketIndex::Slot;
  static constexpr Slot kNoSlot = UINT32_MAX;

  template <typename Entry, typename Set>
  Slot Add(const PixelRect& box, const PixelRect* cover, Set set);
  std::size_t FirstShown(const std::vector<Slot>& slots, const PixelRect& area) const;
  Slot TakeSlot();
  void Release(Slot slot);
  bool IndexStored(Slot slot);
  void CompactBucketsOf(const PixelRect& box);
  bool ParkSoleDeferred();
  DeferredEntry* Parked();
  void KeepParkedListed();
  void UnlistParked();
  void ReuseParked(DeferredEntry& parked, const std::shared_ptr<const DeferredPainter>& painter,
                   const std::shared_ptr<const FontSpec>& font, Rgb colour);
  bool IsNewest(Slot slot) const;
  PixelRect RowsOf(double top, double bottom) const;
  bool ExtendGrid(const PictureRef& picture, const PictureArea& area);
  void PaintCut(const TileCut& cut, const PictureArea& area, const PixelRect& box);
  void PaintCopies(const PictureRef& picture, const TileRun& run);
  void DropCovered(const PixelRect& cover, Slot kept = kNoSlot);
  void Remove(Slot slot);
  void CompactIfCrowded(std::int64_t bucket);
  // Notes the rows of `box` as changed; after a clearing or a new size every row is already.
  void NoteChanged(const PixelRect& box) {
    if (!changed_.all) NoteChangedBand(box);
  }
  void NoteChangedBand(const PixelRect& box);

  ImageKeeping keeping_;
  const DrawingBackEnd& back_end_;
  PixelRect bounds_;
  bool cleared_ = false;
  Rgb base_;
  std::uint64_t next_seq_ = 1;
  // The entries in slots that a removed one leaves free for the next; a clearing empties the
  // list but keeps its storage, so that a redraw records its entries without allocating.
  EntrySlots entries_;
  std::vector<Slot> free_slots_;
  BucketIndex index_{entries_};
  // The entries a covering drawing meets, kept between drawings so that finding them allocates
  // nothing once it has room.
  std::vector<Slot> meeting_;
  // The last entry recorded, when it is a picture copied at its own size that a next copy may
  // extend to a grid.
  Slot growing_grid_ = kNoSlot;
  // The slot the last entry was stored in.
  Slot last_stored_ = kNoSlot;
  // How many deferred entries took the slot of the one a clearing parked.
  std::uint64_t reused_ = 0;
  // Whether the parked entry is still the one entry on the index (on its wide list, numbered 0,
  // so that it meets nothing): anything but the entry that takes its slot clears the index first.
  bool parked_listed_ = false;
  std::unique_ptr<KeptRaster> raster_;  // the full raster, when keeping one
  ChangedRows changed_;
};

}  // namespace clb::raster
