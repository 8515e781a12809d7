#include "clb/hosts/raster/text.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <bitset>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <unordered_map>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/kept_layouts.h"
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

// A layout's plain run is in one of two scripts: with a Latin letter, or digits and signs alone.
enum class PlainScript { kLatin, kCommon };
constexpr std::size_t kPlainScripts = 2;

// The characters a plain run may hold: ASCII's printable ones and Latin-1's, Latin Extended-A and
// -B; but not the soft hyphen (drawn only where a line breaks) nor the two signs that may be drawn
// as emoji.
constexpr gunichar kPlainEnd = 0x250;

bool IsPlain(gunichar c) {
  if (c >= 0x20 && c < 0x7F) return true;
  return c >= 0xA0 && c < kPlainEnd && c != 0xAD && c != 0xA9 && c != 0xAE;
}

// What a layout found for a sample run in one font and script: the run's analysis (its font,
// script, language, direction), its baseline and its line height; and, for each character as it
// is met, whether a layout keeps that character in the sample's run, in the same font, with a
// glyph of its own.
class PlainStyle {
 public:
  // Nothing when the sample is not one run of found glyphs with its baseline on the pixel grid.
  static std::shared_ptr<PlainStyle> Make(const FontSpec& font, PlainScript script);

  bool Keeps(gunichar c);
  const PangoAnalysis& Analysis() const { return item_->analysis; }
  PangoFont* Font() const { return item_->analysis.font; }
  int Baseline() const { return baseline_; }  // Pango units below the top
  int Height() const { return height_; }      // Pango units

 private:
  PlainStyle(const FontSpec& font, PlainScript script, PangoItemHandle item, int baseline,
             int height)
      : font_(font),
        script_(script),
        item_(std::move(item)),
        baseline_(baseline),
        height_(height) {}
  bool LaysOutInRun(gunichar c) const;

  FontSpec font_;
  PlainScript script_;
  PangoItemHandle item_;
  int baseline_, height_;
  std::bitset<kPlainEnd> known_, kept_;
};

using PlainStyleRef = std::shared_ptr<PlainStyle>;

// The fonts the font map has been asked for since its caches were last emptied, each with its
// plain styles. The fonts of layouts and shaped runs still alive stay with them; a layout lays
// itself out again from the emptied map the next time it is measured or drawn, with the same
// result, and a shaped run keeps its glyphs and its font.
class HeldFonts {
 public:
  void Hold(const FontSpec& font) {
    FontSpec key = KeyOf(font);
    if (held_.contains(key)) return;
    if (held_.size() >= kMostHeldFonts) Forget();
    held_.emplace(std::move(key), Styles{});
  }
  std::size_t Count() const { return held_.size(); }

  // The font's plain style in `script`, made at the first call; nothing when it has none.
  PlainStyleRef StyleOf(const FontSpec& font, PlainScript script) {
    Hold(font);
    // A style is made by layouts of this font, which is held now: nothing is forgotten meanwhile.
    std::optional<PlainStyleRef>& kept = held_.find(KeyOf(font))->second[std::size_t(script)];
    if (!kept) kept = PlainStyle::Make(KeyOf(font), script);
    return *kept;
  }

 private:
  using Styles = std::array<std::optional<PlainStyleRef>, kPlainScripts>;

  // Underline and strikethrough are drawn as attributes, not fonts of their own.
  static FontSpec KeyOf(const FontSpec& font) {
    FontSpec key = font;
    key.Underline = key.Strikethrough = false;
    return key;
  }

  void Forget() {
    PangoFontMap* map = pango_context_get_font_map(Context());
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(map));
    held_.clear();
  }

  std::unordered_map<FontSpec, Styles, FontSpecHash> held_;
};

HeldFonts& Fonts() {
  static HeldFonts fonts;
  return fonts;
}

// Sets the font as every layout of the host has it: family, size, weight and slant, and underline
// and strikethrough as attributes.
void SetFont(PangoLayout* layout, const FontSpec& font) {
  const PangoDescription description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.Name.c_str());
  pango_font_description_set_size(description.get(), int(std::lround(font.Size * PANGO_SCALE)));
  pango_font_description_set_weight(description.get(),
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, description.get());
  if (font.Underline || font.Strikethrough) {
    const PangoAttributes attributes(pango_attr_list_new());
    if (font.Underline)
      pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Strikethrough)
      pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes.get());
  }
}

// A new layout of `utf8` in `font` from the one context, its font counted among those the font
// map holds.
PangoLayout* NewLayout(const FontSpec& font, const std::string& utf8) {
  Fonts().Hold(font);
  PangoLayout* layout = pango_layout_new(Context());
  SetFont(layout, font);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  return layout;
}

// The one run of a layout of one line, or nothing when it has more runs or none.
const PangoGlyphItem* OnlyRun(PangoLayout* layout) {
  if (pango_layout_get_line_count(layout) != 1) return nullptr;
  const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line->runs || line->runs->next) return nullptr;
  return static_cast<const PangoGlyphItem*>(line->runs->data);
}

bool AllGlyphsFound(const PangoGlyphString& glyphs) {
  for (int i = 0; i < glyphs.num_glyphs; ++i) {
    if (glyphs.glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
  }
  return true;
}

// The analysis flags that change how a run is drawn (Pango keeps flags of its own beside them).
constexpr int kDrawnFlags = PANGO_ANALYSIS_FLAG_CENTERED_BASELINE |
                            PANGO_ANALYSIS_FLAG_IS_ELLIPSIS | PANGO_ANALYSIS_FLAG_NEED_HYPHEN;

const char* SampleOf(PlainScript script) {
  return script == PlainScript::kLatin ? "x" : "0";
}

PlainStyleRef PlainStyle::Make(const FontSpec& font, PlainScript script) {
  const GObjectRef<PangoLayout> layout(NewLayout(font, SampleOf(script)));
  const PangoGlyphItem* run = OnlyRun(layout.get());
  if (!run || !AllGlyphsFound(*run->glyphs)) return nullptr;
  const PangoAnalysis& analysis = run->item->analysis;
  if (analysis.level != 0 || analysis.extra_attrs || (analysis.flags & kDrawnFlags)) return nullptr;
  const int baseline = pango_layout_get_baseline(layout.get());
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  if (baseline % PANGO_SCALE != 0 || logical.x != 0 || logical.y != 0) return nullptr;
  return PlainStyleRef(new PlainStyle(font, script, PangoItemHandle(pango_item_copy(run->item)),
                                      baseline, logical.height));
}

bool PlainStyle::Keeps(gunichar c) {
  if (!known_[c]) {
    kept_[c] = LaysOutInRun(c);
    known_[c] = true;
  }
  return kept_[c];
}

// Lays out the sample followed by `c`: its one run must be the sample's own.
bool PlainStyle::LaysOutInRun(gunichar c) const {
  std::string text = SampleOf(script_);
  char bytes[6];
  text.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  const GObjectRef<PangoLayout> layout(NewLayout(font_, text));
  const PangoGlyphItem* run = OnlyRun(layout.get());
  if (!run || !AllGlyphsFound(*run->glyphs)) return false;
  const PangoAnalysis& found = run->item->analysis;
  const PangoAnalysis& own = Analysis();
  return found.font == own.font && found.script == own.script && found.language == own.language &&
         found.level == own.level && found.gravity == own.gravity &&
         (found.flags & kDrawnFlags) == 0 && !found.extra_attrs;
}

}  // namespace

std::size_t FontsHeld() {
  return Fonts().Count();
}

namespace {

std::uint64_t layouts_made = 0;
std::uint64_t texts_shaped = 0;

// A row's text is far shorter; a longer one is laid out.
constexpr std::size_t kLongestPlainRun = 256;

struct PlainChars {
  std::array<gunichar, kLongestPlainRun> codes;
  std::size_t count = 0;
};

// Decodes a text made of plain characters only (each one or two bytes of UTF-8); false for any
// other text.
bool DecodePlain(const std::string& utf8, PlainChars& chars) {
  for (std::size_t i = 0; i < utf8.size(); ++chars.count) {
    if (chars.count == kLongestPlainRun) return false;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    gunichar c = lead;
    if (lead >= 0x80) {
      if (lead < 0xC2 || lead > 0xC9 || i + 1 == utf8.size()) return false;
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if ((next & 0xC0) != 0x80) return false;
      c = (gunichar(lead & 0x1F) << 6) | (next & 0x3F);
      ++i;
    }
    ++i;
    if (!IsPlain(c)) return false;
    chars.codes[chars.count] = c;
  }
  return true;
}

// A run's script: Latin when it has a Latin letter; nothing when it has no more than spaces, whose
// font a layout does not choose by them.
std::optional<PlainScript> ScriptOf(const PlainChars& chars) {
  bool latin = false, visible = false;
  for (std::size_t i = 0; i < chars.count; ++i) {
    const gunichar c = chars.codes[i];
    const GUnicodeScript script = g_unichar_get_script(c);
    if (script == G_UNICODE_SCRIPT_LATIN) {
      latin = true;
    } else if (script != G_UNICODE_SCRIPT_COMMON) {
      return std::nullopt;
    }
    visible = visible || (c != 0x20 && c != 0xA0);
  }
  if (!visible) return std::nullopt;
  return latin ? PlainScript::kLatin : PlainScript::kCommon;
}

// The plain style that lays out every character of the text in its run; nothing when some
// character would leave it.
PlainStyleRef StyleFor(const FontSpec& font, const std::string& utf8) {
  if (font.Underline || font.Strikethrough) return nullptr;
  PlainChars chars;
  if (!DecodePlain(utf8, chars)) return nullptr;
  const std::optional<PlainScript> script = ScriptOf(chars);
  if (!script) return nullptr;
  PlainStyleRef style = Fonts().StyleOf(font, *script);
  if (!style) return nullptr;
  for (std::size_t i = 0; i < chars.count; ++i) {
    if (!style->Keeps(chars.codes[i])) return nullptr;
  }
  return style;
}

// Pango's extents of a run are ints; a run this wide is left to a layout, whose sums in its own
// extents the host already copes with.
constexpr std::int64_t kWidestPlainRun = std::int64_t(1) << 28;

std::int64_t WidthOf(const PangoGlyphString& glyphs) {
  std::int64_t width = 0;
  for (int i = 0; i < glyphs.num_glyphs; ++i) width += glyphs.glyphs[i].geometry.width;
  return width;
}

}  // namespace

struct TextLayout::PlainRun {
  PlainStyleRef style;
  PangoGlyphs glyphs;
  int width = 0;  // Pango units
};

// Shapes the text as a layout shapes its one run: the same analysis, the whole text as the
// paragraph, and positions rounded to whole pixels as the context has them.
std::unique_ptr<const TextLayout::PlainRun> TextLayout::ShapePlainRun(const FontSpec& font,
                                                                      const std::string& utf8) {
  PlainStyleRef style = StyleFor(font, utf8);
  if (!style) return nullptr;
  PangoGlyphs glyphs(pango_glyph_string_new());
  pango_shape_with_flags(utf8.data(), int(utf8.size()), utf8.data(), int(utf8.size()),
                         &style->Analysis(), glyphs.get(), PANGO_SHAPE_ROUND_POSITIONS);
  const std::int64_t width = WidthOf(*glyphs);
  if (width < 0 || width > kWidestPlainRun) return nullptr;
  return std::make_unique<const PlainRun>(
      PlainRun{std::move(style), std::move(glyphs), int(width)});
}

std::uint64_t LayoutsMade() {
  return layouts_made;
}

std::uint64_t TextsShaped() {
  return texts_shaped;
}

TextLayout::TextLayout(const FontSpec& font, const std::string& utf8, TextPath path) {
  ++layouts_made;
  if (path == TextPath::kAny) run_ = ShapePlainRun(font, utf8);
  if (!run_) {
    LayOut(font, utf8);
    return;
  }
  ++texts_shaped;
  const PangoRectangle logical{0, 0, run_->width, run_->style->Height()};
  logical_ = ToBox(logical);
  logical_height_ = double(logical.height) / PANGO_SCALE;
}

void TextLayout::LayOut(const FontSpec& font, const std::string& utf8) {
  layout_ = NewLayout(font, utf8);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  logical_ = ToBox(logical);
  logical_height_ = double(logical.height) / PANGO_SCALE;
}

TextLayout::~TextLayout() {
  if (layout_) g_object_unref(layout_);
}

double TextLayout::LogicalHeight() const {
  return logical_height_;
}

TextBox TextLayout::Ink() const {
  if (!ink_) {
    PangoRectangle ink;
    if (run_) {
      pango_glyph_string_extents(run_->glyphs.get(), run_->style->Font(), &ink, nullptr);
      ink.y += run_->style->Baseline();
    } else {
      pango_layout_get_extents(layout_, &ink, nullptr);
    }
    ink_ = ToBox(ink);
  }
  return *ink_;
}

TextBox TextLayout::Logical() const {
  return logical_;
}

// A plain run's baseline is a whole number of pixels below the top, so moving there first puts
// the glyphs where a layout drawn from (x, y) puts them, to the last bit of cairo's fixed point.
void TextLayout::Draw(cairo_t* cr, double x, double y) const {
  if (run_) {
    cairo_move_to(cr, x, y + double(run_->style->Baseline() / PANGO_SCALE));
    pango_cairo_show_glyph_string(cr, run_->style->Font(), run_->glyphs.get());
  } else {
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
  }
  cairo_new_path(cr);
}

// The cache holds only layouts made here, so each it gives back is a TextLayout.
std::shared_ptr<const TextLayout> SharedLayout(const FontSpec& font, const std::string& utf8) {
  static KeptLayouts kept([](const FontSpec& f, const std::string& text) {
    return std::make_shared<const TextLayout>(f, text);
  });
  return std::static_pointer_cast<const TextLayout>(kept.Get(font, utf8));
}

}  // namespace clb::raster
