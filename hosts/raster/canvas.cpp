#include "clb/hosts/raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "clb/core/errors.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

constexpr std::size_t kCrowdedBucket = 160;
// More changed bands than this are merged into the one band that holds them all.
constexpr std::size_t kMostChangedBands = 32;

// Room for `more` elements in the vector, growing it as push_back would (doubling), so that taking
// room before each step keeps a long run of additions linear.
template <typename T>
void RoomFor(std::vector<T>& list, std::size_t more) {
  if (list.capacity() - list.size() >= more) return;
  list.reserve(std::max(list.size() + more, 2 * list.capacity()));
}

// The call of a slot as an entry of kind Entry: kept when it is one already (a freed slot keeps
// the kind it held, without what it held), made anew otherwise. Setting an entry's fields where
// it lies, rather than moving a whole entry in and destroying the one it came from, keeps each
// drawing recorded free of the variant's generic copies and destructions, which are indirect
// calls (each a round trip through JavaScript where exceptions are caught there).
template <typename Entry>
Entry& KindIn(EntryCall& call) {
  if (Entry* same = std::get_if<Entry>(&call)) return *same;
  return call.emplace<Entry>();
}
}  // namespace

Canvas::Canvas(ImageKeeping keeping, const DrawingBackEnd& back_end)
    : keeping_(keeping), back_end_(back_end) {}

void Canvas::SetSize(std::int64_t width, std::int64_t height) {
  const PixelRect bounds{0, 0, std::max<std::int64_t>(width, 0), std::max<std::int64_t>(height, 0)};
  const bool resized = bounds.x1 != bounds_.x1 || bounds.y1 != bounds_.y1;
  if (keeping_ == ImageKeeping::FullRaster && resized) {
    if (bounds.x1 > kMaxRasterSide || bounds.y1 > kMaxRasterSide) {
      throw RuntimeError(kOutOfMemory, "Out of memory: a full raster of " +
                                           std::to_string(bounds.x1) + " x " +
                                           std::to_string(bounds.y1) + " pixels cannot be made");
    }
    // Make the new raster and keep what the old one held.
    std::unique_ptr<KeptRaster> raster = back_end_.MakeRaster(bounds);
    if (raster_) raster->Draw()->Raster(*raster_, true);
    raster_ = std::move(raster);
  }
  if (resized) changed_.all = true;
  bounds_ = bounds;
  growing_grid_ = kNoSlot;  // copies clipped to other bounds do not join the grid
}

void Canvas::Clear(Rgb colour) {
  // The entries go, their storage stays for the next redraw's. A sole deferred entry stays in its
  // slot, free and without its painter, for the redraw that records its rows again after this.
  if (ParkSoleDeferred()) {
    KeepParkedListed();
  } else {
    entries_.Clear();
    free_slots_.clear();
    parked_listed_ = false;
  }
  if (!parked_listed_) index_.Clear();
  growing_grid_ = kNoSlot;
  cleared_ = true;
  base_ = colour;
  changed_.all = true;
  if (raster_) raster_->Draw()->Replace(bounds_, colour);
}

// When the record is one deferred entry (or one parked already), alone or after one drawing laid
// before it (the tiled background under the rows), that entry is let go of its painter and left
// in the last slot as a free slot, its font kept; the slot before it is freed, to be taken first.
// Says whether it was.
bool Canvas::ParkSoleDeferred() {
  if (entries_.Empty() || entries_.Size() > 2 || free_slots_.capacity() < entries_.Size()) {
    return false;
  }
  const Slot last = Slot(entries_.Size() - 1);
  auto* deferred = std::get_if<DeferredEntry>(&entries_[last].call);
  if (!deferred) return false;
  deferred->painter.reset();
  deferred->far_texts.reset();
  entries_[last].seq = 0;
  free_slots_.clear();
  // Within the room the slot list has; the slot before the parked one is the next taken.
  free_slots_.push_back(last);
  if (last == 1) {
    Release(0);
    free_slots_.push_back(0);
  }
  return true;
}

// A parked entry alone in the record that is the one entry on the index's wide list stays
// listed: numbered 0 it meets nothing, and the redraw's entry that takes its slot is then listed
// already.
void Canvas::KeepParkedListed() {
  parked_listed_ = entries_.Size() == 1 && index_.ListsOnlyWide(0);
}

// The index as a clearing leaves it, before anything else than the parked entry's successor is
// listed.
void Canvas::UnlistParked() {
  if (!parked_listed_) return;
  index_.Clear();
  parked_listed_ = false;
}

// The entry that the last clearing parked, while nothing has taken its slot since (the slot
// before it may have been taken).
DeferredEntry* Canvas::Parked() {
  if (entries_.Empty() || entries_.Size() > 2 || free_slots_.size() != 1) return nullptr;
  const Slot last = Slot(entries_.Size() - 1);
  if (free_slots_[0] != last || entries_[last].seq != 0) return nullptr;
  return std::get_if<DeferredEntry>(&entries_[last].call);
}

void Canvas::Fill(const PixelRect& rect, Rgb colour) {
  const PixelRect box = rect.Intersect(bounds_);
  Add<FillEntry>(box, &box, [&](FillEntry& fill) { fill.colour = colour; });
}

void Canvas::Text(double x, double y, const std::shared_ptr<const FontSpec>& font,
                  std::string&& utf8, const TextMetrics& layout, Rgb colour) {
  Add<TextEntry>(TextBoxAt(layout, x, y).Intersect(bounds_), nullptr, [&](TextEntry& text) {
    text.x = x;
    text.y = y;
    text.font = font;
    text.text = std::move(utf8);
    text.colour = colour;
  });
}

// A copy at its own size is recorded as a grid of one copy, which the next copies may extend.
void Canvas::PaintPicture(const PictureRef& picture, const PictureArea& area) {
  if (!picture || ExtendGrid(picture, area)) return;
  VisiblePart part;
  if (!FindVisiblePart(*picture, area, part)) return;
  const PixelRect box = OutwardRect(part.dx0, part.dy0, part.dx1, part.dy1).Intersect(bounds_);
  if (box.Empty()) return;  // draws nothing, and leaves a grid growing
  const PixelRect cover = CoveredByPicture(*picture, part).Intersect(bounds_);
  PicturePlacement placement;
  static_cast<PictureArea&>(placement) = area;
  placement.picture = picture;
  const bool own_size = IsOwnSizeCopy(*picture, area, part);
  if (const auto* cut = dynamic_cast<const TileCut*>(PixelsOf(*picture).Origin());
      cut && own_size) {
    PaintCut(*cut, area, box);
    return;
  }
  const PixelRect* hidden = cover.Empty() ? nullptr : &cover;
  const Slot slot = own_size ? Add<TileGrid>(box, hidden,
                                             [&](TileGrid& grid) {
                                               grid = TileGrid{};
                                               grid.picture = picture;
                                               grid.left = std::int64_t(area.x1);
                                               grid.top = std::int64_t(area.y1);
                                             })
                             : Add<PictureEntry>(box, hidden, [&](PictureEntry& entry) {
                                 entry.placement = std::move(placement);
                               });
  // Folding a crowded bucket may have recorded a snapshot after it, or dropped it.
  growing_grid_ = own_size && IsNewest(slot) ? slot : kNoSlot;
}

// A copy of the growing grid's picture at its own size joins the grid where it continues it:
// directly below the last copy of the last column, while that column is shorter than the first;
// or at the top of the next column, once the last column is as long as the first. Nothing has
// been recorded since the grid's last copy, so the grid's place in the drawing order is that of
// every copy in it. Says whether the placement was such a copy; the tiled background makes tens
// of thousands of them, so they are recognised by their numbers alone.
bool Canvas::ExtendGrid(const PictureRef& picture, const PictureArea& p) {
  if (!IsNewest(growing_grid_)) return false;
  CanvasEntry& entry = entries_[growing_grid_];
  TileGrid* grid = std::get_if<TileGrid>(&entry.call);
  if (!grid || picture != grid->picture) return false;
  const std::int64_t w = grid->TileWidth(), h = grid->TileHeight();
  if (p.x2 != 0 || p.y2 != 0 || p.w1 != double(w) || p.w2 != double(w) || p.h1 != double(h) ||
      p.h2 != double(h)) {
    return false;
  }
  // Find whether the copy continues the last column or starts the next.
  const std::int64_t last_column = grid->Left() + (grid->columns - 1) * w;
  const bool one_column = grid->columns == 1;
  const bool below = p.x1 == double(last_column) &&
                     p.y1 == double(grid->Top() + grid->last_rows * h) &&
                     (one_column || grid->last_rows < grid->column_rows);
  const bool next_column = p.x1 == double(last_column + w) && p.y1 == double(grid->Top()) &&
                           (one_column || grid->last_rows == grid->column_rows);
  if (!below && !next_column) return false;
  const PixelRect box = PixelRect{std::int64_t(p.x1), std::int64_t(p.y1), std::int64_t(p.x1) + w,
                                  std::int64_t(p.y1) + h}
                            .Intersect(bounds_);
  if (box.Empty()) return true;  // draws nothing, and leaves the grid growing
  // Add the copy to the grid and box the grid anew.
  if (below) {
    ++grid->last_rows;
  } else {
    if (one_column) grid->column_rows = grid->last_rows;
    ++grid->columns;
    grid->last_rows = 1;
  }
  const PixelRect was = entry.box;
  entry.box = grid->GridRect().Intersect(bounds_);
  if (entry.box.y1 != was.y1) index_.Grow(growing_grid_, was, entry.box);
  NoteChanged(box);
  // What an opaque copy hides goes, as for any opaque copy; right after a clearing the grid is
  // all there is.
  if (PixelsOf(*picture).IsOpaque() && RecordCount() > 1) DropCovered(box);
  return true;
}

// A picture that is a cut of a grid, at its own size to whole pixels: the grid moved to the
// picture's place, cut to the picture's rectangle, over the picture's background colour. It is
// opaque, so it drops what it covers, as the picture would.
void Canvas::PaintCut(const TileCut& cut, const PictureArea& area, const PixelRect& box) {
  Add<TileGrid>(box, &box, [&](TileGrid& grid) {
    grid = cut.grid;
    grid.left += std::int64_t(area.x1);
    grid.top += std::int64_t(area.y1);
  });
}

void Canvas::PaintTiles(const PictureRef& picture, const TileRun& run) {
  if (!picture || !picture->HasImage() || run.Columns <= 0 || run.Rows <= 0) return;
  if (run.StepX != picture->Width() || run.StepY != picture->Height()) {
    PaintCopies(picture, run);
    return;
  }
  // One grid entry, cut to the run's rows and the canvas.
  TileGrid grid;
  grid.picture = picture;
  grid.left = run.Left;
  grid.top = run.Top;
  grid.columns = run.Columns;
  grid.column_rows = grid.last_rows = run.Rows;
  const PixelRect whole = grid.GridRect().Intersect(bounds_);
  const PixelRect rows{whole.x0, run.ClipTop, whole.x1, run.ClipBottom};
  const PixelRect cover = whole.Intersect(rows);
  const bool uncut = cover == whole;
  const Slot slot = Add<TileGrid>(cover, PixelsOf(*picture).IsOpaque() ? &cover : nullptr,
                                  [&](TileGrid& kept) { kept = std::move(grid); });
  // Copies that continue a grid handed over whole may join it, as they join one laid copy by copy.
  growing_grid_ = uncut && IsNewest(slot) ? slot : kNoSlot;
}

// Copies that do not join to a grid (a step other than the picture's size), one by one: each is
// the part of the picture within the run's rows.
void Canvas::PaintCopies(const PictureRef& picture, const TileRun& run) {
  const std::int64_t w = picture->Width(), h = picture->Height();
  for (std::int64_t column = 0; column < run.Columns; ++column) {
    for (std::int64_t row = 0; row < run.Rows; ++row) {
      const std::int64_t y = run.Top + row * run.StepY;
      const std::int64_t top = std::max<std::int64_t>(y, run.ClipTop);
      const std::int64_t bottom = std::min<std::int64_t>(y + h, run.ClipBottom);
      if (bottom <= top) continue;
      PictureArea area;
      area.x1 = double(run.Left + column * run.StepX);
      area.y1 = double(top);
      area.w1 = area.w2 = double(w);
      area.h1 = area.h2 = double(bottom - top);
      area.y2 = double(top - y);
      PaintPicture(picture, area);
    }
  }
}

const TileGrid* Canvas::SoleGrid() const {
  if (raster_ || !cleared_ || RecordCount() != 1) return nullptr;
  for (std::size_t slot = 0; slot < entries_.Size(); ++slot) {
    const CanvasEntry& entry = entries_[slot];
    if (entry.seq == 0) continue;
    const TileGrid* grid = std::get_if<TileGrid>(&entry.call);
    // Every column as tall, so that the copies leave no hole in the box.
    const bool even = grid && (grid->columns == 1 || grid->last_rows == grid->column_rows);
    return even && !grid->under && entry.box == bounds_ ? grid : nullptr;
  }
  return nullptr;
}

// The rows top <= y < bottom over the canvas's width, as whole pixels within its bounds; a redraw
// asks for them once.
PixelRect Canvas::RowsOf(double top, double bottom) const {
  if (!std::isfinite(top) || !std::isfinite(bottom)) return {};
  const double height = double(bounds_.y1);
  return PixelRect{0, std::int64_t(std::floor(std::clamp(top, 0.0, height))), bounds_.x1,
                   std::int64_t(std::ceil(std::clamp(bottom, 0.0, height)))}
      .Intersect(bounds_);
}

// Its texts may ink any row of the canvas, which is found out only when it is first drawn: its
// box is the whole canvas.
void Canvas::Deferred(double top, double bottom,
                      const std::shared_ptr<const DeferredPainter>& painter,
                      const std::shared_ptr<const FontSpec>& font, Rgb colour) {
  if (!painter || RowsOf(top, bottom).Empty()) return;
  if (keeping_ == ImageKeeping::Record && !bounds_.Empty()) {
    if (DeferredEntry* parked = Parked()) {
      ReuseParked(*parked, painter, font, colour);
      return;
    }
  }
  Add<DeferredEntry>(bounds_, nullptr, [&](DeferredEntry& deferred) {
    deferred.painter = painter;
    deferred.font = font;
    deferred.colour = colour;
    deferred.far_texts.reset();
  });
}

// The parked entry takes the new painter in its slot, as Add would record a new entry there: the
// redraw of a list, which clears and records its rows again, then builds no entry.
void Canvas::ReuseParked(DeferredEntry& parked,
                         const std::shared_ptr<const DeferredPainter>& painter,
                         const std::shared_ptr<const FontSpec>& font, Rgb colour) {
  NoteChanged(bounds_);
  growing_grid_ = kNoSlot;
  const Slot slot = free_slots_.back();
  CanvasEntry& entry = entries_[slot];
  entry.box = bounds_;
  entry.seq = next_seq_++;
  parked.painter = painter;
  if (parked.font != font) parked.font = font;
  parked.colour = colour;
  free_slots_.pop_back();
  ++reused_;
  // Still listed where a tall entry goes: nothing to list.
  if (parked_listed_ && BucketIndex::IsWideBox(bounds_)) {
    parked_listed_ = false;
    return;
  }
  UnlistParked();
  if (IndexStored(slot)) CompactBucketsOf(bounds_);
}

bool Canvas::IsNewest(Slot slot) const {
  return slot < entries_.Size() && entries_[slot].seq != 0 && entries_[slot].seq + 1 == next_seq_;
}

// The entry's fields are set in its slot by `set`, given the slot's call as an Entry.
template <typename Entry, typename Set>
Canvas::Slot Canvas::Add(const PixelRect& box, const PixelRect* cover, Set set) {
  if (box.Empty()) return kNoSlot;
  NoteChanged(box);
  if (keeping_ == ImageKeeping::FullRaster) {
    if (raster_) {
      CanvasEntry entry;
      entry.box = box;
      set(entry.call.template emplace<Entry>());
      entry.Draw(*raster_->Draw(), bounds_);
    }
    return kNoSlot;
  }
  growing_grid_ = kNoSlot;
  UnlistParked();
  // List the entry, then drop what it hides: when memory runs out while it is listed, the record
  // is as it was; when it runs out while the hidden ones are dropped, they stay, hidden.
  const Slot slot = TakeSlot();
  CanvasEntry& entry = entries_[slot];
  entry.seq = next_seq_++;
  entry.box = box;
  set(KindIn<Entry>(entry.call));
  last_stored_ = slot;
  const bool bucketed = IndexStored(slot);
  // With nothing else recorded, as for the first drawing after a clearing, nothing is hidden.
  if (cover && RecordCount() > 1) DropCovered(*cover, slot);
  if (bucketed) CompactBucketsOf(box);
  return slot;
}

// Each bucket that the rows of `box` reach is folded when it has grown crowded. The bucket is
// looked at here, so that the fold is called only for one that may be folded: most drawings
// leave their buckets as they were, and a call that may fail with a 64-bit argument is one of the
// dearest a page makes.
void Canvas::CompactBucketsOf(const PixelRect& box) {
  if (!cleared_) return;
  for (std::int64_t b = BucketIndex::BucketOf(box.y0); b <= BucketIndex::BucketOf(box.y1 - 1);
       ++b) {
    const std::vector<Slot>* listed = index_.Bucket(b);
    if (listed && listed->size() > kCrowdedBucket) CompactIfCrowded(b);
  }
}

// A slot for one more entry, the room for it taken first (and for the slot list to free it
// again, and at least for the two slots a clearing may park): when memory runs out, error 7 is
// raised with the record as it was. The record grows by a block of slots, moving none.
Canvas::Slot Canvas::TakeSlot() {
  try {
    if (free_slots_.empty()) entries_.RoomForOneMore();
    RoomFor(free_slots_, 1);
    if (free_slots_.capacity() < 2) free_slots_.reserve(2);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory("room for one more drawing in the canvas record");
  }
  if (free_slots_.empty()) {
    entries_.AddOne();
    return Slot(entries_.Size() - 1);
  }
  const Slot slot = free_slots_.back();
  free_slots_.pop_back();
  return slot;
}

// Empties a slot (the caller lists it as free): what its entry held goes, and a text keeps its
// kind for the next text set there; an entry of another kind holding something becomes an empty
// fill.
void Canvas::Release(Slot slot) {
  CanvasEntry& entry = entries_[slot];
  entry.seq = 0;
  entry.box = {};
  if (auto* text = std::get_if<TextEntry>(&entry.call)) {
    text->font.reset();
    text->text = std::string();
  } else if (!std::holds_alternative<FillEntry>(entry.call)) {
    entry.call.emplace<FillEntry>();
  }
}

// Indexes the entry just stored in `slot`; when memory runs out, the slot is freed again (within
// the room the slot list has) and error 7 is raised. Says whether it went on the buckets' lists.
bool Canvas::IndexStored(Slot slot) {
  try {
    return index_.Insert(slot);
  } catch (const std::bad_alloc&) {
    index_.Erase(slot);
    Release(slot);
    free_slots_.push_back(slot);
    RaiseOutOfMemory("room for one more drawing in the canvas index");
  }
}

void Canvas::NoteChangedBand(const PixelRect& box) {
  auto& bands = changed_.bands;
  if (!bands.empty() && bands.back().first <= box.y0 && box.y1 <= bands.back().second) return;
  bands.emplace_back(box.y0, box.y1);
  if (bands.size() <= kMostChangedBands) return;
  std::pair<std::int64_t, std::int64_t> all = bands.front();
  for (const auto& [y0, y1] : bands) all = {std::min(all.first, y0), std::max(all.second, y1)};
  bands.assign(1, all);
}

// The room for the dropped slots is taken before the first goes, so that running out of memory
// here drops nothing.
void Canvas::DropCovered(const PixelRect& cover, Slot kept) {
  index_.Meeting(cover, meeting_);
  std::erase_if(meeting_,
                [&](Slot slot) { return slot == kept || !cover.Contains(entries_[slot].box); });
  RoomFor(free_slots_, meeting_.size());
  for (Slot slot : meeting_) Remove(slot);
}

void Canvas::Remove(Slot slot) {
  index_.Erase(slot);
  Release(slot);
  free_slots_.push_back(slot);
  if (slot == growing_grid_) growing_grid_ = kNoSlot;
}

// Folds a crowded bucket into one opaque snapshot of its rows. Only a cleared canvas, whose
// drawing covers every pixel, can be folded so; the snapshot is drawn by the same code as the
// entries it replaces, so the pixels stay exactly the same.
void Canvas::CompactIfCrowded(std::int64_t bucket) {
  const std::vector<Slot>* listed = index_.Bucket(bucket);
  if (!listed || listed->size() <= kCrowdedBucket || !cleared_) return;
  const PixelRect rows = PixelRect{0, bucket << BucketIndex::kBucketShift, bounds_.x1,
                                   (bucket + 1) << BucketIndex::kBucketShift}
                             .Intersect(bounds_);
  if (rows.Empty() || rows.x1 > kMaxRasterSide) return;
  std::size_t inside = 0;
  for (Slot slot : *listed) inside += rows.Contains(entries_[slot].box);
  if (inside < kCrowdedBucket / 2) return;

  // Draw the rows into a raster of their own.
  std::unique_ptr<KeptRaster> raster = back_end_.MakeRaster(rows);
  {
    const std::unique_ptr<Drawing> drawing = raster->Draw();
    drawing->PushClip(rows);
    RenderInto(*drawing, rows);
    drawing->PopClip();
  }
  // Record its pixels as a picture over the rows, which drops every entry within them.
  const int width = int(rows.x1 - rows.x0);
  const int height = int(rows.y1 - rows.y0);
  PicturePlacement snapshot;
  snapshot.picture = RasterPicture::FromPixels(width, height, raster->Pixels());
  snapshot.x1 = double(rows.x0);
  snapshot.y1 = double(rows.y0);
  snapshot.w1 = snapshot.w2 = width;
  snapshot.h1 = snapshot.h2 = height;
  PaintPicture(snapshot.picture, snapshot);
}

std::size_t Canvas::Bytes() const {
  std::size_t bytes = entries_.Capacity() * sizeof(CanvasEntry) +
                      (free_slots_.capacity() + meeting_.capacity()) * sizeof(Slot) +
                      index_.Bytes();
  std::vector<const Picture*> pictures;
  const auto hold = [&](const PictureRef& picture) {
    if (picture) pictures.push_back(picture.get());
  };
  for (std::size_t slot = 0; slot < entries_.Size(); ++slot) {
    const CanvasEntry& entry = entries_[slot];
    // A short text lies within its string; a longer one holds a buffer of its own.
    const auto* text = std::get_if<TextEntry>(&entry.call);
    if (text && text->text.capacity() > std::string().capacity()) bytes += text->text.capacity();
    if (const auto* picture = std::get_if<PictureEntry>(&entry.call)) {
      hold(picture->placement.picture);
    }
    if (const auto* grid = std::get_if<TileGrid>(&entry.call)) hold(grid->picture);
  }
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  for (const Picture* picture : pictures) {
    bytes += std::size_t(picture->Width()) * std::size_t(picture->Height()) * 4;
  }
  return bytes;
}

void Canvas::RenderInto(Drawing& drawing, const PixelRect& strip) const {
  const PixelRect area = strip.Intersect(bounds_);
  if (area.Empty()) return;
  if (raster_) {
    drawing.PushClip(area);
    drawing.Raster(*raster_, false);
    drawing.PopClip();
    return;
  }
  const std::vector<Slot> slots = index_.Meeting(area);
  const std::size_t first = FirstShown(slots, area);
  if (first > slots.size()) {
    if (cleared_) drawing.Replace(area, base_);
    for (Slot slot : slots) entries_[slot].Draw(drawing, area);
    return;
  }
  for (std::size_t i = first; i < slots.size(); ++i) entries_[slots[i]].Draw(drawing, area);
}

// The first of the entries meeting the area (in recording order) that can show there: the ones
// before it, and the clearing colour, lie under opaque entries recorded after them that cover
// the area between them, each across its full width. Past the end when none do so: a selection
// move leaves a row under the fill or the band of tiles it draws last, and the rows' texts
// drawn before are then not drawn at all.
std::size_t Canvas::FirstShown(const std::vector<Slot>& slots, const PixelRect& area) const {
  std::vector<std::pair<std::int64_t, std::int64_t>> covered;  // bands of rows, top first
  for (std::size_t i = slots.size(); i-- > 0;) {
    const CanvasEntry& entry = entries_[slots[i]];
    const PixelRect part = entry.box.Intersect(area);
    if (part.x0 > area.x0 || part.x1 < area.x1 || !entry.HidesItsBox()) continue;
    covered.emplace_back(part.y0, part.y1);
    // Whether the bands cover the area's rows from top to bottom.
    std::sort(covered.begin(), covered.end());
    std::int64_t reached = area.y0;
    for (const auto& [y0, y1] : covered) {
      if (y0 > reached) break;
      reached = std::max(reached, y1);
    }
    if (reached >= area.y1) return i;
  }
  return slots.size() + 1;
}

}  // namespace clb::raster
