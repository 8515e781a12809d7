#include "clb/hosts/raster/glyph_masks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/target_memory.h"

namespace clb::raster {
namespace {

using ScaledFontRef = std::unique_ptr<cairo_scaled_font_t,
                                      ReleaseWith<cairo_scaled_font_t, cairo_scaled_font_destroy>>;

// A glyph's mask: its box from the glyph's origin in device pixels, and its alpha row by row in
// its font's pool; `drawable` false for a glyph left to cairo.
struct GlyphMask {
  bool drawable = false;
  int left = 0, top = 0, width = 0, height = 0;
  std::size_t at = 0;
  // Its inked pixels alone, in the font's list of them: most of a small glyph's box is bare.
  std::size_t ink_at = 0, inked = 0;
};

// An inked pixel of a mask: its place in the mask's box, and its alpha.
struct Ink {
  std::uint8_t x, y, alpha;
};

// The masks of one scaled font, which is kept alive with them.
struct FontMasks {
  ScaledFontRef font;
  std::unordered_map<unsigned long, GlyphMask> glyphs;
  std::vector<std::uint8_t> alpha;
  std::vector<Ink> ink;

  // Each inked pixel's place from its mask's corner in a target whose rows are `stride` pixels
  // apart: a list draws into targets of one width, so they are worked out again only when the
  // width changes or new masks came.
  const std::uint32_t* Offsets(std::int64_t stride) {
    if (stride != offsets_stride_ || offsets_.size() != ink.size()) {
      offsets_.resize(ink.size());
      for (std::size_t k = 0; k < ink.size(); ++k) {
        offsets_[k] = std::uint32_t(std::int64_t(ink[k].y) * stride + ink[k].x);
      }
      offsets_stride_ = stride;
    }
    return offsets_.data();
  }

 private:
  std::vector<std::uint32_t> offsets_;
  std::int64_t offsets_stride_ = 0;
};

// A glyph is drawn for reading its mask with this many pixels beyond its extents on each side; ink
// there means the extents do not hold it, and the glyph is left to cairo.
constexpr int kMargin = 2;
// A glyph larger than this either way is left to cairo (a row's glyphs are far smaller).
constexpr int kLargestMask = 256;
// The fonts whose masks are kept; all are forgotten when one more comes.
constexpr std::size_t kMostMaskFonts = 16;

// Reads the glyph's mask from cairo's drawing of it in opaque black on opaque white: over white,
// black at alpha m leaves 255 - m in each colour, exactly. A pixel whose colours differ (a mask
// per subpixel, a glyph in colour) or that is not opaque leaves the glyph to cairo.
GlyphMask ReadMask(FontMasks& masks, unsigned long index) {
  cairo_scaled_font_t* font = masks.font.get();
  cairo_glyph_t glyph{index, 0, 0};
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return {};
  const double x0 = std::floor(extents.x_bearing) - kMargin;
  const double y0 = std::floor(extents.y_bearing) - kMargin;
  const double x1 = std::ceil(extents.x_bearing + extents.width) + kMargin;
  const double y1 = std::ceil(extents.y_bearing + extents.height) + kMargin;
  if (!(x1 - x0 <= kLargestMask && y1 - y0 <= kLargestMask)) return {};  // NaN too
  const int w = int(x1 - x0), h = int(y1 - y0);
  const CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  {
    const CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_set_scaled_font(cr.get(), font);
    glyph.x = -x0;
    glyph.y = -y0;
    cairo_show_glyphs(cr.get(), &glyph, 1);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  if (!data) return {};
  const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
  // Step: every pixel read back as one alpha; the box of those above 0 found.
  std::vector<std::uint8_t> alpha(std::size_t(w) * h);
  int left = w, top = h, right = 0, bottom = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data) + std::size_t(y) * stride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t blue = p & 0xFF;
      if (p >> 24 != 0xFF || (p >> 16 & 0xFF) != blue || (p >> 8 & 0xFF) != blue) return {};
      alpha[std::size_t(y) * w + x] = std::uint8_t(255 - blue);
      if (blue == 255) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  GlyphMask mask{true, 0, 0, 0, 0, masks.alpha.size()};
  if (right <= left) return mask;  // no ink
  if (left == 0 || top == 0 || right == w || bottom == h) return {};
  mask.left = left + int(x0);
  mask.top = top + int(y0);
  mask.width = right - left;
  mask.height = bottom - top;
  mask.ink_at = masks.ink.size();
  for (int y = top; y < bottom; ++y) {
    const auto from = alpha.begin() + std::ptrdiff_t(y) * w;
    masks.alpha.insert(masks.alpha.end(), from + left, from + right);
    for (int x = left; x < right; ++x) {
      if (from[x] == 0) continue;
      masks.ink.push_back(Ink{std::uint8_t(x - left), std::uint8_t(y - top), from[x]});
    }
  }
  mask.inked = masks.ink.size() - mask.ink_at;
  return mask;
}

// The masks kept for the whole process.
class KeptMasks {
 public:
  // The masks of the font, ready for a run of `count` more glyphs: when they could pass a bound,
  // all kept masks are forgotten first.
  FontMasks& For(cairo_scaled_font_t* font, std::size_t count) {
    const bool room = count_ + count <= kMostGlyphMasks && bytes_ < kMostGlyphMaskBytes;
    if (last_ && last_->font.get() == font && room) return *last_;
    if (!room) Forget();
    for (const auto& masks : fonts_) {
      if (masks->font.get() == font) return *(last_ = masks.get());
    }
    if (fonts_.size() == kMostMaskFonts) Forget();
    fonts_.push_back(std::make_unique<FontMasks>());
    fonts_.back()->font.reset(cairo_scaled_font_reference(font));
    return *(last_ = fonts_.back().get());
  }
  // The glyph's mask, read at the first call. Once the masks hold their bound of bytes, a new one
  // is not kept (the run is left to cairo) until they are forgotten before the next run.
  const GlyphMask& Mask(FontMasks& masks, unsigned long glyph) {
    const auto found = masks.glyphs.find(glyph);
    if (found != masks.glyphs.end()) return found->second;
    static const GlyphMask kLeftToCairo;
    if (bytes_ >= kMostGlyphMaskBytes) return kLeftToCairo;
    ++count_;
    const GlyphMask& mask = masks.glyphs.emplace(glyph, ReadMask(masks, glyph)).first->second;
    // Its alpha, its inked pixels and their offsets.
    bytes_ += std::size_t(mask.width) * std::size_t(mask.height) +
              mask.inked * (sizeof(Ink) + sizeof(std::uint32_t));
    return mask;
  }
  std::size_t Count() const { return count_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  void Forget() {
    fonts_.clear();
    last_ = nullptr;
    count_ = 0;
    bytes_ = 0;
  }

  std::vector<std::unique_ptr<FontMasks>> fonts_;
  FontMasks* last_ = nullptr;
  std::size_t count_ = 0, bytes_ = 0;
};

KeptMasks& Kept() {
  static KeptMasks kept;
  return kept;
}

std::uint64_t runs_from_masks = 0;

// The source colour as the composite takes it: 8 bits of cairo's 16-bit colour; false for any
// source but an opaque colour.
bool OpaqueSource(cairo_t* cr, std::uint32_t& pixel) {
  cairo_pattern_t* source = cairo_get_source(cr);
  double r = 0, g = 0, b = 0, a = 0;
  if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
      cairo_pattern_get_rgba(source, &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS || a != 1) {
    return false;
  }
  const auto eight = [](double part) { return std::uint32_t(part * 65535.0 + 0.5) >> 8; };
  pixel = 0xFF000000u | eight(r) << 16 | eight(g) << 8 | eight(b);
  return true;
}

// Whether cairo draws with the font as it is: scaled as the context's user space, on a surface of
// device scale 1.
bool FontAsDrawn(cairo_t* cr, cairo_scaled_font_t* font) {
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
  cairo_matrix_t ctm;
  cairo_scaled_font_get_ctm(font, &ctm);
  double x_scale = 0, y_scale = 0;
  cairo_surface_get_device_scale(cairo_get_target(cr), &x_scale, &y_scale);
  return ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 && ctm.yx == 0 && x_scale == 1 && y_scale == 1;
}

// A glyph's place in device pixels, when it is a whole pixel near the surface.
bool WholePlace(const cairo_glyph_t& glyph, const TargetMemory& memory, std::int64_t& x,
                std::int64_t& y) {
  const double dx = glyph.x + double(memory.OffsetX()), dy = glyph.y + double(memory.OffsetY());
  if (!(std::abs(dx) <= double(kNearDevice) && std::abs(dy) <= double(kNearDevice))) return false;
  x = std::int64_t(dx);
  y = std::int64_t(dy);
  return double(x) == dx && double(y) == dy;
}

// Each 8-bit part of x times a / 255, rounded, as the composite multiplies them: two parts at a
// time, each in 16 bits of its own (255 × 255 + 128 and its high byte still fit).
inline std::uint32_t MultiplyParts(std::uint32_t x, std::uint32_t a) {
  std::uint32_t rb = (x & 0xFF00FFu) * a + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  std::uint32_t ag = ((x >> 8) & 0xFF00FFu) * a + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Each part of a pixel under the source at alpha m becomes source × m + pixel × (255 - m), alpha
// too, which never passes 255.
inline std::uint32_t Over(std::uint32_t source, std::uint32_t m, std::uint32_t pixel) {
  return MultiplyParts(source, m) + MultiplyParts(pixel, 255 - m);
}

// A row's glyphs nearly all lie on one plain background: the source over that background at each
// alpha, worked out once for the pair.
struct OverTable {
  std::uint32_t source = 0, under = 0;
  std::array<std::uint32_t, 256> over{};
};

// The tables of the pairs met last (a list has a few: its text on its background, the selected
// text on the highlight), the oldest replaced by a new pair.
class OverTables {
 public:
  const OverTable& For(std::uint32_t source, std::uint32_t under) {
    for (std::size_t i = 0; i < made_; ++i) {
      if (tables_[i].source == source && tables_[i].under == under) return tables_[i];
    }
    OverTable& table = tables_[next_];
    next_ = (next_ + 1) % tables_.size();
    made_ = std::max(made_, next_ == 0 ? tables_.size() : next_);
    table.source = source;
    table.under = under;
    for (std::uint32_t m = 0; m < 256; ++m) table.over[m] = Over(source, m, under);
    return table;
  }

 private:
  std::array<OverTable, 8> tables_;
  std::size_t next_ = 0, made_ = 0;
};

OverTables& Tables() {
  static OverTables tables;
  return tables;
}

// The source at alpha m over the pixel, from the table when the pixel is the table's.
inline std::uint32_t Blend(std::uint32_t source, std::uint32_t m, std::uint32_t under,
                           const OverTable*& table) {
  if (!table) table = &Tables().For(source, under);
  return under == table->under ? table->over[m] : Over(source, m, under);
}

// One glyph's mask composited with its top-left corner at device (x, y), within the clip (a pixel
// under a full mask becomes the source, as Over makes it). A glyph inside one clip rectangle, as
// nearly every one is, is composited from its inked pixels alone. The table is that of the first
// pixel blended, for the pixels of the same colour.
void CompositeMask(const TargetMemory& memory, FontMasks& masks, const GlyphMask& mask,
                   std::int64_t x, std::int64_t y, std::uint32_t source, const OverTable*& table) {
  const PixelRect box{x, y, x + mask.width, y + mask.height};
  for (const PixelRect& clip : memory.Clip()) {
    if (clip.Contains(box)) {
      const std::uint32_t* offsets = masks.Offsets(memory.Stride()) + mask.ink_at;
      const Ink* ink = masks.ink.data() + mask.ink_at;
      std::uint32_t* corner = memory.Row(y) + x;
      if (mask.inked == 0) continue;
      if (!table) table = &Tables().For(source, corner[offsets[0]]);
      // The table's pixel and blends are read once, not after every pixel written.
      const std::uint32_t under = table->under;
      const std::uint32_t* over = table->over.data();
      for (std::size_t k = 0; k < mask.inked; ++k) {
        std::uint32_t* to = corner + offsets[k];
        const std::uint32_t pixel = *to, m = ink[k].alpha;
        *to = pixel == under ? over[m] : Over(source, m, pixel);
      }
      continue;
    }
    const PixelRect rect = box.Intersect(clip);
    const int width = int(rect.x1 - rect.x0);
    for (std::int64_t py = rect.y0; py < rect.y1; ++py) {
      const std::uint8_t* from =
          masks.alpha.data() + mask.at + (py - y) * mask.width + (rect.x0 - x);
      std::uint32_t* to = memory.Row(py) + rect.x0;
      for (int i = 0; i < width; ++i) {
        if (from[i] != 0) to[i] = Blend(source, from[i], to[i], table);
      }
    }
  }
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// A glyph's mask where it lands: its top-left corner in device pixels.
struct PlacedMask {
  const GlyphMask* mask;
  std::int64_t x, y;
  PixelRect Box() const { return {x, y, x + mask->width, y + mask->height}; }
};

bool MeetsAny(const PixelRect& box, std::span<const PlacedMask> others) {
  return std::any_of(others.begin(), others.end(),
                     [&](const PlacedMask& other) { return other.Box().Meets(box); });
}

}  // namespace

bool CompositeGlyphMasks(cairo_t* cr, cairo_scaled_font_t* font, const cairo_glyph_t* glyphs,
                         int count, const TargetMemory* opened) {
  std::uint32_t source = 0;
  TargetMemory own;
  if (count <= 0 || count > kMostGlyphsAtOnce || !OpaqueSource(cr, source) ||
      !FontAsDrawn(cr, font) || !(opened || own.Open(cr, 1))) {
    return false;
  }
  const TargetMemory& memory = opened ? *opened : own;
  // Step: every glyph placed on a whole pixel and with a mask, or else none is drawn here.
  FontMasks& masks = Kept().For(font, std::size_t(count));
  std::array<PlacedMask, kMostGlyphsAtOnce> placed;  // left as it is: only `count` are used
  for (std::size_t i = 0; i < std::size_t(count); ++i) {
    PlacedMask& glyph = placed[i];
    glyph.mask = &Kept().Mask(masks, glyphs[i].index);
    if (!glyph.mask->drawable || !WholePlace(glyphs[i], memory, glyph.x, glyph.y)) return false;
    glyph.x += glyph.mask->left;
    glyph.y += glyph.mask->top;
  }
  // Step: the glyphs' ink boxes, none of which may meet another.
  PixelRect written;
  for (std::size_t i = 0; i < std::size_t(count); ++i) {
    const PixelRect box = placed[i].Box();
    if (box.Empty()) continue;
    if (written.Meets(box) && MeetsAny(box, {placed.data(), i})) return false;
    written = written.Empty() ? box : Union(written, box);
  }
  // Step: each glyph composited in turn, and what was written told.
  const OverTable* table = nullptr;
  for (std::size_t i = 0; i < std::size_t(count); ++i) {
    const GlyphMask& mask = *placed[i].mask;
    if (mask.width == 0) continue;
    CompositeMask(memory, masks, mask, placed[i].x, placed[i].y, source, table);
  }
  for (const PixelRect& clip : memory.Clip()) {
    const PixelRect rect = written.Intersect(clip);
    if (!rect.Empty()) memory.Written(rect);
  }
  ++runs_from_masks;
  return true;
}

std::uint64_t RunsFromMasks() {
  return runs_from_masks;
}

std::size_t GlyphMasksKept() {
  return Kept().Count();
}

std::size_t GlyphMaskBytesKept() {
  return Kept().Bytes();
}

}  // namespace clb::raster
