#include "clb/hosts/raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "clb/core/errors.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

constexpr int kBucketShift = 8;           // buckets of 256 rows
constexpr std::int64_t kWideBuckets = 8;  // an entry over more buckets is a wide one
constexpr std::size_t kCrowdedBucket = 160;
// More changed bands than this are merged into the one band that holds them all.
constexpr std::size_t kMostChangedBands = 32;
// Beyond this distance from the strip drawn, or this stretch factor, nothing can be shown
// sensibly and cairo's fixed-point coordinates would overflow: such drawing shows nothing.
constexpr double kMaxCoordinate = 16777216.0;
constexpr double kMaxStretch = 32768.0;
// The widest strip that one cairo surface is made for.
constexpr std::int64_t kMaxSurfaceSide = 32767;

std::int64_t BucketOf(std::int64_t y) {
  return y >> kBucketShift;
}

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

void SetColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.Red / 255.0, colour.Green / 255.0, colour.Blue / 255.0);
}

void ClipTo(cairo_t* cr, const PixelRect& rect) {
  cairo_rectangle(cr, double(rect.x0), double(rect.y0), double(rect.x1 - rect.x0),
                  double(rect.y1 - rect.y0));
  cairo_clip(cr);
}

void FillRect(cairo_t* cr, const PixelRect& rect, Rgb colour) {
  SetColour(cr, colour);
  cairo_rectangle(cr, double(rect.x0), double(rect.y0), double(rect.x1 - rect.x0),
                  double(rect.y1 - rect.y0));
  cairo_fill(cr);
}

// Text far outside the strip cannot reach it, and cairo's coordinates would overflow.
bool NearStrip(double x, double y, const PixelRect& clip) {
  return std::fabs(x - double(clip.x0)) < kMaxCoordinate &&
         std::fabs(y - double(clip.y0)) < kMaxCoordinate;
}

// Every pixel a text drawn at (x, y) may touch, and its logical box. The ink may land up to a
// pixel away from where the extents say (glyphs are placed on whole pixels), so the ink box gets
// a pixel more on every side; the logical box is kept as it is.
PixelRect TextBoxAt(const TextLayout& layout, double x, double y) {
  const TextBox ink = layout.Ink();
  const TextBox logical = layout.Logical();
  double x0 = x + logical.x0, y0 = y + logical.y0, x1 = x + logical.x1, y1 = y + logical.y1;
  if (ink.x1 > ink.x0 && ink.y1 > ink.y0) {  // a blank text inks nothing
    x0 = std::min(x0, x + ink.x0 - 1);
    y0 = std::min(y0, y + ink.y0 - 1);
    x1 = std::max(x1, x + ink.x1 + 1);
    y1 = std::max(y1, y + ink.y1 + 1);
  }
  return OutwardRect(x0, y0, x1, y1);
}

// Whether a text drawn at (x, y) may change a pixel of the clip. Its box holds its logical box,
// so the ink, dearer to measure, is looked at only when that misses the clip.
bool MayTouch(const TextLayout& layout, double x, double y, const PixelRect& clip) {
  const TextBox logical = layout.Logical();
  if (OutwardRect(x + logical.x0, y + logical.y0, x + logical.x1, y + logical.y1).Meets(clip)) {
    return true;
  }
  return TextBoxAt(layout, x, y).Meets(clip);
}

// A text whose box misses the clip cannot change a pixel there, and is not drawn at all.
void DrawText(cairo_t* cr, const FontSpec& font, const std::string& utf8, Rgb colour, double x,
              double y, const PixelRect& clip) {
  if (!NearStrip(x, y, clip)) return;
  const auto layout = SharedLayout(font, utf8);
  if (!MayTouch(*layout, x, y, clip)) return;
  SetColour(cr, colour);
  layout->Draw(cr, x, y);
}

// The source part that lies on the picture, and where it lands.
struct VisiblePart {
  double sx0, sy0, sx1, sy1;  // source
  double dx0, dy0, dx1, dy1;  // destination
  double kx, ky;              // stretch
  bool exact;                 // an unscaled copy to whole-pixel offsets
};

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

// What an opaque picture copied exactly covers for sure: the whole pixels inside its landing.
PixelRect CoveredByPicture(const Picture& picture, const VisiblePart& part) {
  if (!PixelsOf(picture).IsOpaque() || !part.exact) return {};
  PixelRect cover{std::int64_t(std::ceil(part.dx0)), std::int64_t(std::ceil(part.dy0)),
                  std::int64_t(std::floor(part.dx1)), std::int64_t(std::floor(part.dy1))};
  return cover;
}

// Whether a placement copies the whole picture at its own size to whole pixels: one tile of a grid.
bool IsOwnSizeCopy(const Picture& picture, const PictureArea& p, const VisiblePart& part) {
  return part.exact && p.x2 == 0 && p.y2 == 0 && p.w2 == picture.Width() &&
         p.h2 == picture.Height();
}

// a / b rounded towards minus infinity, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The deferred painter's view of the canvas: the canvas's own text and picture calls, in the
// font and colour of the entry, within the entry's band.
class ReplayDrawing : public DeferredDrawing {
 public:
  ReplayDrawing(cairo_t* cr, const FontSpec& font, Rgb colour, const PixelRect& clip)
      : cr_(cr), font_(font), colour_(colour), clip_(clip) {}

  void PrintAt(Single x, Single y, const std::u16string& text) override {
    DrawText(cr_, font_, ToUtf8(text), colour_, x, y, clip_);
  }
  void PaintPictureStretched(const clb::Picture& picture, Single x, Single y, Single w,
                             Single h) override {
    PicturePlacement placement;
    placement.x1 = x;
    placement.y1 = y;
    placement.w1 = w;
    placement.h1 = h;
    placement.w2 = picture.Width();
    placement.h2 = picture.Height();
    DrawPictureOf(picture, placement);
  }

  void DrawPictureOf(const clb::Picture& picture, const PicturePlacement& placement);

 private:
  cairo_t* cr_;
  const FontSpec& font_;
  Rgb colour_;
  PixelRect clip_;
};

// The picture as a cairo pattern mapping canvas (x, y) to source x2 + (x - x1) / kx, and so on.
cairo_pattern_t* PatternOf(const Picture& picture, const PicturePlacement& p,
                           const VisiblePart& part, double origin_x, double origin_y) {
  const int width = picture.Width();
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(
          const_cast<std::uint32_t*>(PixelsOf(picture).Pixels().data())),
      CAIRO_FORMAT_ARGB32, width, picture.Height(), width * 4);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_surface_destroy(source);  // the pattern holds it
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, 1 / part.kx, 0, 0, 1 / part.ky, p.x2 - (p.x1 - origin_x) / part.kx,
                    p.y2 - (p.y1 - origin_y) / part.ky);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, part.exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

void FillWith(cairo_t* cr, cairo_pattern_t* pattern, double x0, double y0, double x1, double y1) {
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
}

// A stretched picture is scaled first into a surface of its own, anchored on whole pixels, and
// then copied: cairo samples a scaled pattern at fixed-point offsets, which would make the
// result depend on which strip of the canvas is being drawn. Larger than this it is drawn
// directly, and may then differ by a shade between strips.
constexpr double kMaxScaledArea = 4.0 * 1024 * 1024;

void DrawPictureImpl(cairo_t* cr, const Picture& picture, const PicturePlacement& p,
                     const PixelRect& clip) {
  VisiblePart part;
  if (!FindVisiblePart(picture, p, part)) return;
  const double rx0 = std::max(part.dx0, double(clip.x0));
  const double ry0 = std::max(part.dy0, double(clip.y0));
  const double rx1 = std::min(part.dx1, double(clip.x1));
  const double ry1 = std::min(part.dy1, double(clip.y1));
  if (rx1 <= rx0 || ry1 <= ry0) return;
  const double cx0 = std::floor(part.dx0), cy0 = std::floor(part.dy0);
  const double cw = std::ceil(part.dx1) - cx0, ch = std::ceil(part.dy1) - cy0;
  if (part.exact || cw * ch > kMaxScaledArea) {
    cairo_pattern_t* pattern = PatternOf(picture, p, part, 0, 0);
    FillWith(cr, pattern, rx0, ry0, rx1, ry1);
    cairo_pattern_destroy(pattern);
    return;
  }
  cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(cw), int(ch));
  cairo_t* local = cairo_create(scaled);
  cairo_pattern_t* pattern = PatternOf(picture, p, part, cx0, cy0);
  FillWith(local, pattern, part.dx0 - cx0, part.dy0 - cy0, part.dx1 - cx0, part.dy1 - cy0);
  cairo_pattern_destroy(pattern);
  cairo_destroy(local);
  cairo_set_source_surface(cr, scaled, cx0, cy0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, std::floor(rx0), std::floor(ry0), std::ceil(rx1) - std::floor(rx0),
                  std::ceil(ry1) - std::floor(ry0));
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_surface_destroy(scaled);
}

void ReplayDrawing::DrawPictureOf(const clb::Picture& picture, const PicturePlacement& placement) {
  DrawPictureImpl(cr_, picture, placement, clip_);
}

}  // namespace

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  if (r.Empty()) return {};
  return r;
}

bool PixelRect::Contains(const PixelRect& o) const {
  return !o.Empty() && o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
}

PixelRect OutwardRect(double x0, double y0, double x1, double y1) {
  static constexpr double kLimit = 4.0e18;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return {};
  }
  auto clamp = [](double v) { return std::clamp(v, -kLimit, kLimit); };
  return PixelRect{std::int64_t(std::floor(clamp(x0))), std::int64_t(std::floor(clamp(y0))),
                   std::int64_t(std::ceil(clamp(x1))), std::int64_t(std::ceil(clamp(y1)))};
}

void DrawPicture(cairo_t* cr, const PicturePlacement& placement, const PixelRect& clip) {
  if (placement.picture) DrawPictureImpl(cr, *placement.picture, placement, clip);
}

std::int64_t Canvas::Entry::RowsIn(std::int64_t column) const {
  return column < columns - 1 ? column_rows : last_rows;
}

PixelRect Canvas::Entry::GridRect() const {
  const std::int64_t rows = columns > 1 ? column_rows : last_rows;
  return PixelRect{Left(), Top(), Left() + columns * TileWidth(), Top() + rows * TileHeight()};
}

// The copies that meet the clip, each drawn as the one picture entry it was recorded as: the
// copies do not overlap, so their order among themselves does not matter.
void Canvas::Entry::DrawTiles(cairo_t* cr, const PixelRect& clip) const {
  const std::int64_t w = TileWidth(), h = TileHeight();
  const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(clip.x0 - Left(), w));
  const std::int64_t last = std::min(columns - 1, FloorDiv(clip.x1 - 1 - Left(), w));
  const std::int64_t top = std::max<std::int64_t>(0, FloorDiv(clip.y0 - Top(), h));
  const std::int64_t bottom = FloorDiv(clip.y1 - 1 - Top(), h);
  PicturePlacement tile = placement;
  for (std::int64_t c = first; c <= last; ++c) {
    tile.x1 = double(Left() + c * w);
    for (std::int64_t r = top; r <= std::min(RowsIn(c) - 1, bottom); ++r) {
      tile.y1 = double(Top() + r * h);
      DrawPicture(cr, tile, clip);
    }
  }
}

void Canvas::Entry::Draw(cairo_t* cr, const PixelRect& strip) const {
  const PixelRect clip = box.Intersect(strip);
  if (clip.Empty()) return;
  cairo_save(cr);
  ClipTo(cr, clip);
  switch (kind) {
    case Kind::Fill:
      FillRect(cr, clip, colour);
      break;
    case Kind::Text:
      DrawText(cr, *font, text, colour, x, y, clip);
      break;
    case Kind::Picture:
      DrawPicture(cr, placement, clip);
      break;
    case Kind::Tiles:
      DrawTiles(cr, clip);
      break;
    case Kind::Deferred:
      DrawDeferred(cr, clip);
      break;
  }
  cairo_restore(cr);
}

namespace {

// The painter's texts that may ink far from where they are printed, each laid out to measure its
// ink.
std::vector<Canvas::Entry::FarText> FindFarTexts(const DeferredPainter& painter,
                                                 const FontSpec& font) {
  std::vector<Canvas::Entry::FarText> found;
  painter.ForEachTallText([&](Long key, Single x, Single y, const std::u16string& text) {
    found.push_back({key, TextBoxAt(*SharedLayout(font, ToUtf8(text)), x, y)});
  });
  return found;
}

}  // namespace

// The painter draws the parts near the clip's rows itself; the far texts whose ink meets the clip
// are named to it.
void Canvas::Entry::DrawDeferred(cairo_t* cr, const PixelRect& clip) const {
  ReplayDrawing drawing(cr, *font, colour, clip);
  try {
    if (!far_texts) far_texts = FindFarTexts(*painter, *font);
    std::vector<Long> far;
    for (const FarText& text : *far_texts) {
      if (text.ink.Meets(clip)) far.push_back(text.key);
    }
    painter->Paint(drawing, Long(clip.y0), Long(clip.y1), far);
  } catch (...) {
    // A painter must not fail; if one does, the rest of its band stays as it is.
  }
}

Canvas::Canvas(ImageKeeping keeping) : keeping_(keeping) {}

Canvas::~Canvas() {
  if (raster_) cairo_surface_destroy(raster_);
}

void Canvas::SetSize(std::int64_t width, std::int64_t height) {
  const PixelRect bounds{0, 0, std::max<std::int64_t>(width, 0), std::max<std::int64_t>(height, 0)};
  if (keeping_ == ImageKeeping::FullRaster &&
      (bounds.x1 != bounds_.x1 || bounds.y1 != bounds_.y1)) {
    if (bounds.x1 > kMaxSurfaceSide || bounds.y1 > kMaxSurfaceSide) {
      throw RuntimeError(kOutOfMemory, "Out of memory: a full raster of " + std::to_string(bounds.x1) + " x " +
                                std::to_string(bounds.y1) + " pixels cannot be made");
    }
    cairo_surface_t* raster =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(bounds.x1), int(bounds.y1));
    if (raster_) {
      cairo_t* cr = cairo_create(raster);
      cairo_set_source_surface(cr, raster_, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(raster_);
    }
    raster_ = raster;
  }
  if (bounds.x1 != bounds_.x1 || bounds.y1 != bounds_.y1) changed_.all = true;
  bounds_ = bounds;
  growing_grid_ = kNoSlot;  // copies clipped to other bounds do not join the grid
}

void Canvas::Clear(Rgb colour) {
  // The entries go, their storage stays for the next redraw's.
  entries_.clear();
  free_slots_.clear();
  buckets_.clear();
  wide_.clear();
  growing_grid_ = kNoSlot;
  cleared_ = true;
  base_ = colour;
  changed_.all = true;
  if (raster_) {
    cairo_t* cr = cairo_create(raster_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    FillRect(cr, bounds_, colour);
    cairo_destroy(cr);
  }
}

void Canvas::Fill(const PixelRect& rect, Rgb colour) {
  Entry entry;
  entry.kind = Entry::Kind::Fill;
  entry.box = rect.Intersect(bounds_);
  entry.colour = colour;
  const PixelRect cover = entry.box;
  Add(std::move(entry), &cover);
}

void Canvas::Text(double x, double y, std::shared_ptr<const FontSpec> font, std::string utf8,
                  const TextLayout& layout, Rgb colour) {
  const PixelRect box = TextBoxAt(layout, x, y);
  Entry entry;
  entry.kind = Entry::Kind::Text;
  entry.box = box.Intersect(bounds_);
  entry.colour = colour;
  entry.x = x;
  entry.y = y;
  entry.font = std::move(font);
  entry.text = std::move(utf8);
  Add(std::move(entry), nullptr);
}

void Canvas::Picture(const PictureRef& picture, const PictureArea& area) {
  if (!picture || ExtendGrid(picture, area)) return;
  VisiblePart part;
  if (!FindVisiblePart(*picture, area, part)) return;
  const PixelRect box = OutwardRect(part.dx0, part.dy0, part.dx1, part.dy1).Intersect(bounds_);
  if (box.Empty()) return;  // draws nothing, and leaves a grid growing
  const PixelRect cover = CoveredByPicture(*picture, part).Intersect(bounds_);
  Entry entry;
  entry.kind = Entry::Kind::Picture;
  entry.box = box;
  static_cast<PictureArea&>(entry.placement) = area;
  entry.placement.picture = picture;
  const Slot slot = Add(std::move(entry), cover.Empty() ? nullptr : &cover);
  // Folding a crowded bucket may have recorded a snapshot after it, or dropped it.
  growing_grid_ = IsOwnSizeCopy(*picture, area, part) && IsNewest(slot) ? slot : kNoSlot;
}

// A copy of the growing grid's picture at its own size joins the grid where it continues it:
// directly below the last copy of the last column, while that column is shorter than the first;
// or at the top of the next column, once the last column is as long as the first. Nothing has
// been recorded since the grid's last copy, so the grid's place in the drawing order is that of
// every copy in it. Says whether the placement was such a copy; the tiled background makes tens
// of thousands of them, so they are recognised by their numbers alone.
bool Canvas::ExtendGrid(const PictureRef& picture, const PictureArea& p) {
  if (!IsNewest(growing_grid_)) return false;
  Entry& grid = entries_[growing_grid_];
  if (picture != grid.placement.picture) return false;
  const std::int64_t w = grid.TileWidth(), h = grid.TileHeight();
  if (p.x2 != 0 || p.y2 != 0 || p.w1 != double(w) || p.w2 != double(w) || p.h1 != double(h) ||
      p.h2 != double(h)) {
    return false;
  }
  const std::int64_t last_column = grid.Left() + (grid.columns - 1) * w;
  const bool one_column = grid.columns == 1;
  const bool below = p.x1 == double(last_column) &&
                     p.y1 == double(grid.Top() + grid.last_rows * h) &&
                     (one_column || grid.last_rows < grid.column_rows);
  const bool next_column = p.x1 == double(last_column + w) && p.y1 == double(grid.Top()) &&
                           (one_column || grid.last_rows == grid.column_rows);
  if (!below && !next_column) return false;
  const PixelRect box = PixelRect{std::int64_t(p.x1), std::int64_t(p.y1), std::int64_t(p.x1) + w,
                                  std::int64_t(p.y1) + h}
                            .Intersect(bounds_);
  if (box.Empty()) return true;  // draws nothing, and leaves the grid growing
  if (below) {
    ++grid.last_rows;
  } else {
    if (one_column) grid.column_rows = grid.last_rows;
    ++grid.columns;
    grid.last_rows = 1;
  }
  grid.kind = Entry::Kind::Tiles;
  const PixelRect was = grid.box;
  grid.box = grid.GridRect().Intersect(bounds_);
  Reindex(growing_grid_, was, grid.box);
  NoteChanged(box);
  // What an opaque copy hides goes, as for any opaque copy; right after a clearing the grid is
  // all there is.
  if (PixelsOf(*picture).IsOpaque() && RecordCount() > 1) DropCovered(box);
  return true;
}

// An entry's box grew from `was` to `is`, at the same top: it is listed in the buckets it now
// reaches too, or among the wide entries once it spans too many. It is the newest entry, so it
// goes at the end of every list.
void Canvas::Reindex(Slot slot, const PixelRect& was, const PixelRect& is) {
  const std::int64_t first = BucketOf(was.y0);
  const std::int64_t was_last = BucketOf(was.y1 - 1);
  const std::int64_t is_last = BucketOf(is.y1 - 1);
  const bool was_wide = was_last - first + 1 > kWideBuckets;
  if (was_wide || is_last == was_last) return;
  if (is_last - first + 1 > kWideBuckets) {
    for (std::int64_t b = first; b <= was_last; ++b) {
      auto bucket = buckets_.find(b);
      if (bucket == buckets_.end()) continue;
      bucket->second.pop_back();
      if (bucket->second.empty()) buckets_.erase(bucket);
    }
    wide_.push_back(slot);
    return;
  }
  for (std::int64_t b = was_last + 1; b <= is_last; ++b) buckets_[b].push_back(slot);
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

void Canvas::Deferred(double top, double bottom, std::shared_ptr<const DeferredPainter> painter,
                      std::shared_ptr<const FontSpec> font, Rgb colour) {
  if (!painter) return;
  Entry entry;
  // Its texts may ink any row of the canvas, which is found out only when it is first drawn.
  if (RowsOf(top, bottom).Empty()) return;
  entry.kind = Entry::Kind::Deferred;
  entry.box = bounds_;
  entry.painter = std::move(painter);
  entry.font = std::move(font);
  entry.colour = colour;
  Add(std::move(entry), nullptr);
}

bool Canvas::IsNewest(Slot slot) const {
  return slot < entries_.size() && entries_[slot].seq != 0 && entries_[slot].seq + 1 == next_seq_;
}

Canvas::Slot Canvas::Add(Entry entry, const PixelRect* cover) {
  if (entry.box.Empty()) return kNoSlot;
  NoteChanged(entry.box);
  if (keeping_ == ImageKeeping::FullRaster) {
    if (!raster_) return kNoSlot;
    cairo_t* cr = cairo_create(raster_);
    entry.Draw(cr, bounds_);
    cairo_destroy(cr);
    return kNoSlot;
  }
  growing_grid_ = kNoSlot;
  if (cover) DropCovered(*cover);
  entry.seq = next_seq_++;
  const std::int64_t first = BucketOf(entry.box.y0);
  const std::int64_t last = BucketOf(entry.box.y1 - 1);
  Slot slot = Slot(entries_.size());
  if (free_slots_.empty()) {
    entries_.push_back(std::move(entry));
  } else {
    slot = free_slots_.back();
    free_slots_.pop_back();
    entries_[slot] = std::move(entry);
  }
  if (last - first + 1 > kWideBuckets) {
    wide_.push_back(slot);
    return slot;
  }
  for (std::int64_t b = first; b <= last; ++b) buckets_[b].push_back(slot);
  for (std::int64_t b = first; b <= last; ++b) CompactIfCrowded(b);
  return slot;
}

void Canvas::NoteChanged(const PixelRect& box) {
  if (changed_.all) return;
  auto& bands = changed_.bands;
  if (!bands.empty() && bands.back().first <= box.y0 && box.y1 <= bands.back().second) return;
  bands.emplace_back(box.y0, box.y1);
  if (bands.size() <= kMostChangedBands) return;
  std::pair<std::int64_t, std::int64_t> all = bands.front();
  for (const auto& [y0, y1] : bands) all = {std::min(all.first, y0), std::max(all.second, y1)};
  bands.assign(1, all);
}

Canvas::ChangedRows Canvas::TakeChangedRows() {
  return std::exchange(changed_, ChangedRows{});
}

void Canvas::DropCovered(const PixelRect& cover) {
  std::vector<Slot> dropped;
  for (Slot slot : EntriesMeeting(cover)) {
    if (cover.Contains(entries_[slot].box)) dropped.push_back(slot);
  }
  for (Slot slot : dropped) Remove(slot);
}

// The lists hold their slots in recording order, so the entry is found by its number.
void Canvas::Remove(Slot slot) {
  const std::uint64_t seq = entries_[slot].seq;
  const PixelRect box = entries_[slot].box;
  auto erase_from = [&](std::vector<Slot>& list) {
    auto at = std::lower_bound(list.begin(), list.end(), seq,
                               [&](Slot s, std::uint64_t q) { return entries_[s].seq < q; });
    if (at != list.end() && *at == slot) list.erase(at);
  };
  const std::int64_t first = BucketOf(box.y0);
  const std::int64_t last = BucketOf(box.y1 - 1);
  if (last - first + 1 > kWideBuckets) {
    erase_from(wide_);
  } else {
    for (std::int64_t b = first; b <= last; ++b) {
      auto bucket = buckets_.find(b);
      if (bucket == buckets_.end()) continue;
      erase_from(bucket->second);
      if (bucket->second.empty()) buckets_.erase(bucket);
    }
  }
  entries_[slot] = Entry{};
  free_slots_.push_back(slot);
  if (slot == growing_grid_) growing_grid_ = kNoSlot;
}

// Folds a crowded bucket into one opaque snapshot of its rows. Only a cleared canvas, whose
// drawing covers every pixel, can be folded so; the snapshot is drawn by the same code as the
// entries it replaces, so the pixels stay exactly the same.
void Canvas::CompactIfCrowded(std::int64_t bucket) {
  auto found = buckets_.find(bucket);
  if (found == buckets_.end() || found->second.size() <= kCrowdedBucket || !cleared_) return;
  const PixelRect rows =
      PixelRect{0, bucket << kBucketShift, bounds_.x1, (bucket + 1) << kBucketShift}.Intersect(
          bounds_);
  if (rows.Empty() || rows.x1 > kMaxSurfaceSide) return;
  std::size_t inside = 0;
  for (Slot slot : found->second) inside += rows.Contains(entries_[slot].box);
  if (inside < kCrowdedBucket / 2) return;

  const int width = int(rows.x1 - rows.x0);
  const int height = int(rows.y1 - rows.y0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -double(rows.x0), -double(rows.y0));
  ClipTo(cr, rows);
  RenderInto(cr, rows);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::copy(row, row + width, pixels.begin() + std::size_t(y) * width);
  }
  cairo_surface_destroy(surface);

  PicturePlacement snapshot;
  snapshot.picture = RasterPicture::FromPixels(width, height, std::move(pixels));
  snapshot.x1 = double(rows.x0);
  snapshot.y1 = double(rows.y0);
  snapshot.w1 = snapshot.w2 = width;
  snapshot.h1 = snapshot.h2 = height;
  Picture(snapshot.picture, snapshot);
}

std::vector<Canvas::Slot> Canvas::EntriesMeeting(const PixelRect& rect) const {
  std::vector<Slot> found;
  if (rect.Empty()) return found;
  for (auto it = buckets_.lower_bound(BucketOf(rect.y0));
       it != buckets_.end() && it->first <= BucketOf(rect.y1 - 1); ++it) {
    for (Slot slot : it->second) {
      if (entries_[slot].box.Meets(rect)) found.push_back(slot);
    }
  }
  for (Slot slot : wide_) {
    if (entries_[slot].box.Meets(rect)) found.push_back(slot);
  }
  std::sort(found.begin(), found.end(),
            [&](Slot a, Slot b) { return entries_[a].seq < entries_[b].seq; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void Canvas::RenderInto(cairo_t* cr, const PixelRect& strip) const {
  const PixelRect area = strip.Intersect(bounds_);
  if (area.Empty()) return;
  if (raster_) {
    cairo_save(cr);
    ClipTo(cr, area);
    cairo_set_source_surface(cr, raster_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  }
  if (cleared_) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    FillRect(cr, area, base_);
    cairo_restore(cr);
  }
  for (Slot slot : EntriesMeeting(area)) entries_[slot].Draw(cr, area);
}

}  // namespace clb::raster
