#include "clb/hosts/raster/text.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <functional>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/raster_host.h"

// Fontconfig keeps its configuration and font patterns for the life of the process and frees
// some of them only in ways a leak checker cannot follow; those are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace clb::raster {
namespace {

// The one context every layout is made from: its own font map, 96 DPI, fixed font options.
PangoContext* Context() {
  static PangoContext* context = [] {
    const GObjectRef<PangoFontMap> map(pango_cairo_font_map_new());
    PangoContext* made = pango_font_map_create_context(map.get());  // keeps its font map
    pango_cairo_context_set_resolution(made, 96.0);
    const CairoFontOptions options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(made, options.get());
    return made;
  }();
  return context;
}

// Sums in double: a text wide enough makes Pango's own extents wrap, and their sum must not
// overflow again here.
TextBox ToBox(const PangoRectangle& r) {
  return TextBox{double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE,
                 (double(r.x) + double(r.width)) / PANGO_SCALE,
                 (double(r.y) + double(r.height)) / PANGO_SCALE};
}

std::size_t MixHash(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

struct FontSpecHash {
  std::size_t operator()(const FontSpec& font) const {
    std::size_t h = std::hash<std::string>()(font.Name);
    h = MixHash(h, std::hash<double>()(font.Size));
    return MixHash(h, std::size_t(font.Bold) | std::size_t(font.Italic) << 1 |
                          std::size_t(font.Underline) << 2 | std::size_t(font.Strikethrough) << 3);
  }
};

// The fonts the font map has been asked for since its caches were last emptied. The fonts of
// layouts still alive stay with those layouts, which lay themselves out again from the emptied map
// the next time they are measured or drawn, with the same result.
class HeldFonts {
 public:
  void Hold(const FontSpec& font) {
    FontSpec key = font;
    key.Underline = key.Strikethrough = false;  // drawn as attributes, not fonts of their own
    if (held_.contains(key)) return;
    if (held_.size() >= kMostHeldFonts) Forget();
    held_.insert(std::move(key));
  }
  std::size_t Count() const { return held_.size(); }

 private:
  void Forget() {
    PangoFontMap* map = pango_context_get_font_map(Context());
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(map));
    held_.clear();
  }

  std::unordered_set<FontSpec, FontSpecHash> held_;
};

HeldFonts& Fonts() {
  static HeldFonts fonts;
  return fonts;
}

// A new layout of the one context, its font counted among those the font map holds.
PangoLayout* NewLayout(const FontSpec& font) {
  Fonts().Hold(font);
  return pango_layout_new(Context());
}

}  // namespace

std::size_t FontsHeld() {
  return Fonts().Count();
}

namespace {

double DrawnSize(double size) {
  return std::isnan(size) ? kDefaultFontSize
                          : std::clamp(size, kSmallestDrawnSize, kLargestDrawnSize);
}

}  // namespace

bool IsSpecOf(const FontSpec& spec, const Font& font) {
  return spec.Size == DrawnSize(font.Size) && spec.Bold == font.Bold &&
         spec.Italic == font.Italic && spec.Underline == font.Underline &&
         spec.Strikethrough == font.Strikethrough && spec.Name == font.Name;
}

FontSpec SpecOf(const Font& font) {
  FontSpec spec;
  spec.Name = font.Name;
  spec.Size = DrawnSize(font.Size);
  spec.Bold = font.Bold;
  spec.Italic = font.Italic;
  spec.Underline = font.Underline;
  spec.Strikethrough = font.Strikethrough;
  return spec;
}

namespace {

std::uint64_t layouts_made = 0;

}  // namespace

std::uint64_t LayoutsMade() {
  return layouts_made;
}

TextLayout::TextLayout(const FontSpec& font, const std::string& utf8) : layout_(NewLayout(font)) {
  ++layouts_made;
  const PangoDescription description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.Name.c_str());
  pango_font_description_set_size(description.get(), int(std::lround(font.Size * PANGO_SCALE)));
  pango_font_description_set_weight(description.get(),
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout_, description.get());
  if (font.Underline || font.Strikethrough) {
    const PangoAttributes attributes(pango_attr_list_new());
    if (font.Underline)
      pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Strikethrough)
      pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout_, attributes.get());
  }
  pango_layout_set_text(layout_, utf8.data(), int(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  logical_ = ToBox(logical);
  logical_height_ = double(logical.height) / PANGO_SCALE;
}

TextLayout::~TextLayout() {
  g_object_unref(layout_);
}

double TextLayout::LogicalHeight() const {
  return logical_height_;
}

TextBox TextLayout::Ink() const {
  if (!ink_) {
    PangoRectangle ink;
    pango_layout_get_extents(layout_, &ink, nullptr);
    ink_ = ToBox(ink);
  }
  return *ink_;
}

TextBox TextLayout::Logical() const {
  return logical_;
}

void TextLayout::Draw(cairo_t* cr, double x, double y) const {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  cairo_new_path(cr);
}

namespace {

// Enough for every text of a few screens of rows, in a few fonts.
constexpr std::size_t kKeptLayouts = 512;

struct LayoutKey {
  FontSpec font;
  std::string text;
  bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
  std::size_t operator()(const LayoutKey& key) const {
    return MixHash(std::hash<std::string>()(key.text), FontSpecHash()(key.font));
  }
};

// The most recently used layouts first; the map finds a key's place in that order.
class LayoutCache {
 public:
  std::shared_ptr<const TextLayout> Get(const FontSpec& font, const std::string& utf8) {
    LayoutKey key{font, utf8};
    if (auto found = places_.find(key); found != places_.end()) {
      order_.splice(order_.begin(), order_, found->second);
      return found->second->second;
    }
    auto layout = std::make_shared<const TextLayout>(font, utf8);
    order_.emplace_front(key, layout);
    places_.emplace(std::move(key), order_.begin());
    if (order_.size() > kKeptLayouts) {
      places_.erase(order_.back().first);
      order_.pop_back();
    }
    return layout;
  }

 private:
  using Kept = std::pair<LayoutKey, std::shared_ptr<const TextLayout>>;
  std::list<Kept> order_;
  std::unordered_map<LayoutKey, std::list<Kept>::iterator, LayoutKeyHash> places_;
};

}  // namespace

std::shared_ptr<const TextLayout> SharedLayout(const FontSpec& font, const std::string& utf8) {
  static LayoutCache cache;
  return cache.Get(font, utf8);
}

}  // namespace clb::raster
