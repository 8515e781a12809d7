// Every drawing call of the box resolves its colours through the host's one colour table and
// hands the canvas whole-number geometry where the call gives it, fractional where the back end
// should draw at fractions (text and pictures at fractional places are drawn as it draws them,
// antialiased at their edges). Values that are NaN or absurd draw nothing.
#include "clb/hosts/raster/picture_box.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "clb/core/errors.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/raster/pixel_form.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

constexpr std::int64_t kMaxPixels = 64ll * 1024 * 1024;         // Image of more is refused
constexpr std::int64_t kMaxRasterPixels = 256ll * 1024 * 1024;  // Rasterize of more is refused
constexpr std::int64_t kTileSide = 4096;                        // one raster per tile
const Long kStockPen = 0x1001;
const Long kStockBrush = 0x1002;
constexpr Long kPenNull = 5;  // PS_NULL

// Refuses a picture with an image that another host made (error 481) when it reaches the box,
// rather than when the box is shown.
void RefuseForeign(const PictureRef& picture) {
  if (picture) PixelsOf(*picture);
}

// The pixels of a picture that is one grid over a colour, drawn as the box's Image draws them:
// the grid's box over the colour, made opaque.
std::vector<std::uint32_t> DrawnCut(const TileGrid& grid, const PixelRect& rect) {
  const std::unique_ptr<KeptRaster> raster = ThePlatform().BackEnd().MakeRaster(rect);
  {
    const std::unique_ptr<Drawing> drawing = raster->Draw();
    CanvasEntry entry;
    entry.box = rect;
    entry.call = grid;
    entry.Draw(*drawing, rect);
  }
  std::vector<std::uint32_t> pixels = raster->Pixels();
  for (auto& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

}  // namespace

// --- the device ---

BoxDevice::BoxDevice(RasterPictureBoxImpl& box) : box_(box) {
  objects_.emplace_back(kStockPen, Object{true, kPenSolid, 1, 0x000000, true});
  objects_.emplace_back(kStockBrush, Object{false, kPenSolid, 1, 0xFFFFFF, true});
  pen_ = kStockPen;
  brush_ = kStockBrush;
}

Long BoxDevice::Make(Object object) {
  const Long handle = next_handle_++;
  objects_.emplace_back(handle, object);
  return handle;
}

BoxDevice::Objects::iterator BoxDevice::Find(Long handle) {
  const auto found = std::lower_bound(objects_.begin(), objects_.end(), handle,
                                      [](const auto& object, Long h) { return object.first < h; });
  return found != objects_.end() && found->first == handle ? found : objects_.end();
}

Long BoxDevice::CreatePen(Long style, Long width, Colour colour) {
  return Make(Object{true, style, width, colour, false});
}

Long BoxDevice::CreateSolidBrush(Colour colour) {
  return Make(Object{false, kPenSolid, 1, colour, false});
}

Long BoxDevice::SelectObject(Long object) {
  const auto found = Find(object);
  if (found == objects_.end()) return 0;
  Long& slot = found->second.pen ? pen_ : brush_;
  const Long previous = slot;
  slot = object;
  return previous;
}

// A pen of width n draws an n-pixel frame just inside the rectangle (PS_NULL draws none); the
// brush fills what the frame leaves. A pen and brush of one colour give one solid fill.
Long BoxDevice::Rectangle(Long left, Long top, Long right, Long bottom) {
  const PixelRect rect{left, top, right, bottom};
  if (rect.Empty()) return 1;
  const Object& pen = Find(pen_)->second;
  const Object& brush = Find(brush_)->second;
  const std::int64_t frame =
      pen.style == kPenNull ? 0 : std::clamp<std::int64_t>(pen.width, 1, 1ll << 31);
  const bool one_colour = ResolveColour(pen.colour) == ResolveColour(brush.colour);
  if (frame == 0 || one_colour) {
    box_.FillRect(rect, brush.colour);
    return 1;
  }
  box_.FillRect(rect, pen.colour);
  const PixelRect inner{rect.x0 + frame, rect.y0 + frame, rect.x1 - frame, rect.y1 - frame};
  if (!inner.Empty()) box_.FillRect(inner, brush.colour);
  return 1;
}

Long BoxDevice::DeleteObject(Long object) {
  const auto found = Find(object);
  if (found == objects_.end() || found->second.stock) return 0;
  if (object == pen_ || object == brush_) return 0;  // still selected: the device keeps it
  objects_.erase(found);
  return 1;
}

// --- the box ---

RasterPictureBox::~RasterPictureBox() = default;

RasterPictureBoxImpl::RasterPictureBoxImpl(FontRef font, ImageKeeping keeping)
    : font_(std::move(font)), canvas_(keeping, ThePlatform().BackEnd()), device_(*this) {}

RasterPictureBoxImpl::~RasterPictureBoxImpl() = default;

std::int64_t RasterPictureBoxImpl::PixelWidth() const {
  return pixel_width_;
}
std::int64_t RasterPictureBoxImpl::PixelHeight() const {
  return WholePixels(height_);
}

// The control sets the canvas height at every measuring of its rows, nearly always to what it
// was: a value equal to the one there keeps the pixel size, which is then not worked out again.
void RasterPictureBoxImpl::SetWidth(Single value) {
  const bool same = value == width_;
  width_ = value;
  pixel_width_ = WholePixels(width_);
  KeepOrSetSize(same);
}

void RasterPictureBoxImpl::SetHeight(Single value) {
  const bool same = value == height_;
  height_ = value;
  KeepOrSetSize(same);
}

void RasterPictureBoxImpl::KeepOrSetSize(bool same) {
  if (same) {
    canvas_.KeepSize();
  } else {
    canvas_.SetSize(PixelWidth(), PixelHeight());
  }
}

// An auto-sizing box takes the size of a picture with an image; an empty picture (or none)
// leaves its size as it is.
void RasterPictureBoxImpl::TakePictureSize() {
  if (!IsTrue(auto_size_) || !picture_ || !picture_->HasImage()) return;
  width_ = Single(picture_->Width());
  pixel_width_ = WholePixels(width_);
  height_ = Single(picture_->Height());
  canvas_.SetSize(PixelWidth(), PixelHeight());
}

void RasterPictureBoxImpl::SetAutoSize(Boolean value) {
  auto_size_ = value;
  TakePictureSize();
}

void RasterPictureBoxImpl::SetPicture(PictureRef picture) {
  RefuseForeign(picture);
  picture_ = std::move(picture);
  TakePictureSize();
}

PictureRef RasterPictureBoxImpl::Image() {
  const std::int64_t w = PixelWidth();
  const std::int64_t h = PixelHeight();
  if (w == 0 || h == 0) return clb::Picture::Empty();
  if (w * h > kMaxPixels) {
    throw RuntimeError(kOutOfMemory, "Out of memory: the image of a " + std::to_string(w) + " x " +
                                         std::to_string(h) + " picture box is too large to make");
  }
  // A box that holds one grid over its clearing gives the grid itself, whose pixels are made
  // only if something asks for them.
  const PixelRect rect{0, 0, w, h};
  const TileGrid* grid = canvas_.SoleGrid();
  if (grid && w <= kMaxRasterSide && h <= kMaxRasterSide) {
    auto cut = std::make_shared<TileCut>();
    cut->grid = *grid;
    cut->grid.under = canvas_.Base();
    return RasterPicture::Opaque(
        int(w), int(h), [cut, rect] { return DrawnCut(cut->grid, rect); }, cut);
  }
  raster::Image shown = RasterizeRect(rect);
  for (auto& pixel : shown.Pixels) pixel |= 0xFF000000u;
  return RasterPicture::FromPixels(int(w), int(h), std::move(shown.Pixels));
}

// The font is asked at every redraw and row measured; it seldom changes, so it is compared with
// the font spec last made before a new one is made.
const std::shared_ptr<const FontSpec>& RasterPictureBoxImpl::FreshFontSpec() {
  if (font_ && last_spec_ && IsSameFontAsLast(*font_)) return last_spec_;
  FontSpec spec;
  if (font_) {
    spec = SpecOf(*font_);
  } else {
    spec.Name = kDefaultFontName;
    spec.Size = kDefaultFontSize;
  }
  if (!last_spec_ || !(*last_spec_ == spec)) last_spec_ = std::make_shared<FontSpec>(spec);
  last_asked_size_ = font_ ? font_->Size : std::numeric_limits<double>::quiet_NaN();
  return last_spec_;
}

// Whether the font would give the last spec: the size it was asked at, found without working
// out the drawn size again, and the same attributes and name.
bool RasterPictureBoxImpl::IsSameFontAsLast(const clb::Font& font) const {
  if (font.Size == last_asked_size_) return IsLastAsAsked(font);
  return IsSpecOf(*last_spec_, font);
}

void RasterPictureBoxImpl::Cls() {
  canvas_.Clear(back_rgb_);
  current_x_ = 0;
  current_y_ = 0;
}

// The text's bytes and layout are held in the box, not in locals: with no local that has a
// destructor alive across them, the calls that may fail here are plain calls, where a page would
// make each a round trip through JavaScript to catch what they throw.
void RasterPictureBoxImpl::Print(const std::u16string& text) {
  const std::shared_ptr<const FontSpec>& font = CurrentFontSpec();
  printed_utf8_ = DrawableUtf8FromUtf16(text);
  printed_layout_ = ThePlatform().Layout(*font, printed_utf8_);
  const double height = printed_layout_->LogicalHeight();
  canvas_.Text(current_x_, current_y_, font, std::move(printed_utf8_), *printed_layout_, fore_rgb_);
  printed_layout_.reset();
  current_x_ = 0;
  current_y_ = Single(double(current_y_) + height);
}

Single RasterPictureBoxImpl::TextHeight(const std::u16string& text) {
  const auto& current = CurrentFontSpec();
  const FontSpec& spec = *current;
  // Compared as views: the text is short ("M"), and the compare then stays inline.
  if (measured_height_ < 0 || measured_spec_ != current ||
      std::u16string_view(measured_text_) != std::u16string_view(text)) {
    measured_height_ = ThePlatform().Layout(spec, DrawableUtf8FromUtf16(text))->LogicalHeight();
    measured_spec_ = current;
    measured_text_ = text;
  }
  const double height = measured_height_;
  // Text draws at no more than the largest drawn size, but measures at the size it was given, in
  // proportion: a control asked to use a huge font sees its true height, and its overflow.
  const double asked = font_ ? font_->Size : spec.Size;
  if (asked > spec.Size && spec.Size > 0) return Single(height * (asked / spec.Size));
  return Single(height);
}

void RasterPictureBoxImpl::PaintPicture(const PictureRef& picture, Single x1, Single y1) {
  if (!picture || !picture->HasImage()) throw RuntimeError(kInvalidPicture);
  PaintPicture(picture, x1, y1, Single(picture->Width()), Single(picture->Height()), 0, 0,
               Single(picture->Width()), Single(picture->Height()));
}

void RasterPictureBoxImpl::PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1,
                                        Single h1) {
  if (!picture || !picture->HasImage()) throw RuntimeError(kInvalidPicture);
  PaintPicture(picture, x1, y1, w1, h1, 0, 0, Single(picture->Width()), Single(picture->Height()));
}

void RasterPictureBoxImpl::PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1,
                                        Single h1, Single x2, Single y2, Single w2, Single h2) {
  if (!picture || !picture->HasImage()) throw RuntimeError(kInvalidPicture);
  RefuseForeign(picture);
  PictureArea area;
  area.x1 = x1;
  area.y1 = y1;
  area.w1 = w1;
  area.h1 = h1;
  area.x2 = x2;
  area.y2 = y2;
  area.w2 = w2;
  area.h2 = h2;
  canvas_.PaintPicture(picture, area);
}

void RasterPictureBoxImpl::PaintDeferred(Single top, Single bottom,
                                         const std::shared_ptr<const DeferredPainter>& painter) {
  canvas_.Deferred(top, bottom, painter, CurrentFontSpec(), fore_rgb_);
}

// A paint fails for no picture, a picture without an image, or one another host made, and then
// does nothing; any other succeeds.
TilePaints RasterPictureBoxImpl::PaintsOf(const PictureRef& picture) const {
  if (!picture || !picture->HasImage()) return TilePaints::Fail;
  try {
    RefuseForeign(picture);
  } catch (const RuntimeError&) {
    return TilePaints::Fail;
  }
  return TilePaints::Succeed;
}

void RasterPictureBoxImpl::PaintTiles(const PictureRef& picture, const TileRun& run) {
  if (PaintsOf(picture) == TilePaints::Succeed) canvas_.PaintTiles(picture, run);
}

void RasterPictureBoxImpl::FillRect(const PixelRect& rect, Colour colour) {
  canvas_.Fill(rect, ResolveColour(colour));
}

raster::Image RasterPictureBoxImpl::Rasterize(Long y0, Long y1) {
  const PixelRect rows =
      PixelRect{0, y0, PixelWidth(), y1}.Intersect(PixelRect{0, 0, PixelWidth(), PixelHeight()});
  if (rows.Area() > kMaxRasterPixels) {
    throw RuntimeError(kOutOfMemory, "Out of memory: " + std::to_string(rows.x1) + " x " +
                                         std::to_string(rows.y1 - rows.y0) +
                                         " pixels are too many to rasterize at once");
  }
  if (rows.Empty()) {
    raster::Image none;
    none.Width = int(PixelWidth());
    return none;
  }
  return RasterizeRect(rows);
}

std::uint32_t RasterPictureBoxImpl::PixelAt(Long x, Long y) {
  const PixelRect one = PixelRect{x, y, std::int64_t(x) + 1, std::int64_t(y) + 1}.Intersect(
      PixelRect{0, 0, PixelWidth(), PixelHeight()});
  if (one.Empty()) return 0;
  return RasterizeRect(one).Pixels[0];
}

raster::Image RasterPictureBoxImpl::RasterizeRect(const PixelRect& rect, int scale) {
  raster::Image image;
  image.Width = int((rect.x1 - rect.x0) * scale);
  image.Height = int((rect.y1 - rect.y0) * scale);
  image.Pixels.assign(std::size_t(image.Width) * std::size_t(image.Height), 0);
  RenderRect(rect, scale, image.Pixels.data(), std::size_t(image.Width));
  return image;
}

// Tile by tile: BackColor, the Picture at (0, 0), then the drawing; each tile is drawn straight
// into `out` at its place, on a drawing that moves everything by whole pixels only, so the tiles
// join seamlessly. BackColor goes down as a plain copy, so whatever `out` held before cannot show,
// and the alpha the drawing leaves is taken off afterwards. At a device scale the tile holds that
// many device pixels per box pixel and is drawn on in box pixels; the tiles are made smaller by
// as much, so a tile stays within a back end's limits.
void RasterPictureBoxImpl::RenderRect(const PixelRect& rect, int scale, std::uint32_t* out,
                                      std::size_t stride) {
  const std::int64_t side = kTileSide / scale;
  for (std::int64_t ty = rect.y0; ty < rect.y1; ty += side) {
    for (std::int64_t tx = rect.x0; tx < rect.x1; tx += side) {
      const PixelRect tile{tx, ty, std::min(tx + side, rect.x1), std::min(ty + side, rect.y1)};
      std::uint32_t* corner =
          out + std::size_t((ty - rect.y0) * scale) * stride + std::size_t((tx - rect.x0) * scale);
      RenderTile(tile, scale, corner, stride);
      const std::size_t width = std::size_t(tile.x1 - tile.x0) * std::size_t(scale);
      const std::size_t height = std::size_t(tile.y1 - tile.y0) * std::size_t(scale);
      // Step: the alpha off; rows that follow each other in memory go as one run.
      if (width == stride) {
        TakeOffAlpha(corner, width * height);
      } else {
        for (std::size_t y = 0; y < height; ++y) TakeOffAlpha(corner + y * stride, width);
      }
    }
  }
}

// One tile of the frame as the back end draws it, premultiplied, at the device scale, into the
// memory at `corner`.
void RasterPictureBoxImpl::RenderTile(const PixelRect& tile, int scale, std::uint32_t* corner,
                                      std::size_t stride) {
  const std::unique_ptr<Drawing> drawing =
      ThePlatform().BackEnd().DrawInto(corner, stride, tile, scale);
  // Step: BackColor and the Picture, unless the drawing hides all of the tile (once cleared).
  if (!canvas_.HidesWhatLiesUnder(tile)) {
    drawing->Replace(tile, back_rgb_);
    if (picture_ && picture_->HasImage()) {
      PictureArea own;
      own.w1 = own.w2 = picture_->Width();
      own.h1 = own.h2 = picture_->Height();
      drawing->PaintPicture(*picture_, own, tile);
    }
  }
  canvas_.RenderInto(*drawing, tile);
}

RasterPictureBoxImpl::Looks RasterPictureBoxImpl::CurrentLooks(int scale) const {
  return Looks{PixelWidth(), PixelHeight(), back_rgb_, picture_, scale};
}

// The kept rows that the canvas's changes since the last frame may have touched are no longer
// right; after a clearing, a new size or a new device scale, none is.
void RasterPictureBoxImpl::ForgetChangedRows(Kept& kept, int scale) {
  const Canvas::ChangedRows& changed = canvas_.Changed();
  const Looks looks = CurrentLooks(scale);
  if (changed.all || !(looks == kept.looks)) {
    kept.right_rows.assign(kept.right_rows.size(), false);
    kept.looks = looks;
  } else {
    for (const auto& [y0, y1] : changed.bands) {
      const std::int64_t from = std::max(y0, kept.rect.y0);
      const std::int64_t to = std::min(y1, kept.rect.y1);
      for (std::int64_t y = from; y < to; ++y) {
        kept.right_rows[std::size_t(y - kept.rect.y0)] = false;
      }
    }
  }
  canvas_.ForgetChanged();
}

bool RasterPictureBoxImpl::ShowsKept(const PixelRect& rect, int scale) {
  const bool same_part =
      rect == kept_.rect &&
      std::size_t(kept_.image.Width) == std::size_t(rect.x1 - rect.x0) * std::size_t(scale);
  if (!same_part || kept_.changes.all || !kept_.changes.bands.empty()) return false;
  if (std::find(kept_.right_rows.begin(), kept_.right_rows.end(), false) !=
      kept_.right_rows.end()) {
    return false;
  }
  const Canvas::ChangedRows& changed = canvas_.Changed();
  if (changed.all || !(CurrentLooks(scale) == kept_.looks)) return false;
  for (const auto& [y0, y1] : changed.bands) {
    if (y0 < rect.y1 && rect.y0 < y1) return false;
  }
  canvas_.ForgetChanged();
  return true;
}

// The kept pixels made to cover `rect` at the device scale: the right rows that both parts hold
// are moved to their new place, the rest are to be drawn. Parts of other columns, or at another
// scale, share nothing. A row of the box is `scale` rows of device pixels.
void RasterPictureBoxImpl::MoveKeptTo(const PixelRect& rect, int scale) {
  const std::size_t width = std::size_t(rect.x1 - rect.x0) * std::size_t(scale);
  const std::size_t height = std::size_t(rect.y1 - rect.y0);
  const bool same_columns = rect.x0 == kept_.rect.x0 && rect.x1 == kept_.rect.x1 &&
                            std::size_t(kept_.image.Width) == width;
  if (same_columns && rect.y0 == kept_.rect.y0 && rect.y1 == kept_.rect.y1) return;
  const std::size_t row_pixels = width * std::size_t(scale);
  std::vector<bool> right(height, false);
  raster::Image& image = kept_.image;
  if (!same_columns) image.Pixels.clear();
  // Room for both the rows as they lie and as they will lie, while they move.
  image.Pixels.resize(row_pixels *
                      std::max(height, image.Pixels.size() / std::max<std::size_t>(row_pixels, 1)));
  image.Width = int(width);
  image.Height = int(height) * scale;
  if (same_columns) {
    // Rows keep their order, so moving them towards the top goes first to last, and the other
    // way last to first; a row never lands on one not yet moved.
    const std::int64_t from = std::max(rect.y0, kept_.rect.y0);
    const std::int64_t to = std::min(rect.y1, kept_.rect.y1);
    auto move_row = [&](std::int64_t y) {
      const std::size_t old_row = std::size_t(y - kept_.rect.y0);
      const std::size_t new_row = std::size_t(y - rect.y0);
      if (!kept_.right_rows[old_row]) return;
      if (old_row != new_row) {
        std::copy_n(image.Pixels.begin() + old_row * row_pixels, row_pixels,
                    image.Pixels.begin() + new_row * row_pixels);
      }
      right[new_row] = true;
    };
    if (rect.y0 > kept_.rect.y0) {
      for (std::int64_t y = from; y < to; ++y) move_row(y);
    } else {
      for (std::int64_t y = to - 1; y >= from; --y) move_row(y);
    }
  }
  image.Pixels.resize(row_pixels * height);
  kept_.changes.all = true;
  kept_.rect = rect;
  kept_.right_rows = std::move(right);
}

const raster::Image& RasterPictureBoxImpl::ShownRect(const PixelRect& rect, int scale) {
  ForgetChangedRows(kept_, scale);
  MoveKeptTo(rect, scale);
  // Each run of rows that is not right is drawn as one strip.
  const std::size_t width = std::size_t(kept_.image.Width);
  const std::size_t row_pixels = width * std::size_t(scale);
  const std::size_t height = kept_.right_rows.size();
  for (std::size_t y = 0; y < height;) {
    if (kept_.right_rows[y]) {
      ++y;
      continue;
    }
    std::size_t end = y;
    while (end < height && !kept_.right_rows[end]) kept_.right_rows[end++] = true;
    const PixelRect strip{rect.x0, rect.y0 + std::int64_t(y), rect.x1, rect.y0 + std::int64_t(end)};
    RenderRect(strip, scale, kept_.image.Pixels.data() + y * row_pixels, width);
    if (!kept_.changes.all) kept_.changes.bands.emplace_back(y, end);
    y = end;
  }
  return kept_.image;
}

RasterPictureBoxImpl::ShownChanges RasterPictureBoxImpl::TakeShownChanges() {
  return std::exchange(kept_.changes, ShownChanges{false, {}});
}

}  // namespace clb::raster
