/*
 * Turns UTF-16 text and a font into a Pango layout that can be measured and drawn through cairo.
 * SpecOf brings the font's size into the drawable range and ToUtf8 makes the text valid UTF-8; a
 * TextLayout is then built from such results. Every layout shares one process-wide context, so
 * measuring and drawing use the same resolution and hinting. Measurements come back in pixels as
 * doubles, converted from Pango's integer units.
 */
#include "host/raster/text.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "host/raster/raster_host.h"

// Fontconfig keeps its configuration and font patterns for the life of the process and frees
// some of them only in ways a leak checker cannot follow; those are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace clb::raster {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The one context every layout is made from: its own font map, 96 DPI, fixed font options.
PangoContext* Context() {
  // Built on the first call and kept until the process ends; each layout takes its own reference
  // to it.
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* made = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps its font map
    // At 96 DPI a 12 point font has an em of 16 pixels.
    pango_cairo_context_set_resolution(made, 96.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    return made;
  }();
  return context;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which ToUtf8 ensures. For example,
// 0x20AC takes three bytes: E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

FontSpec SpecOf(const Font& font) {
  FontSpec spec;
  spec.Name = font.Name;
  // NaN is tested first because std::clamp would hand it back unchanged, and it would then reach
  // lround in the layout's constructor.
  spec.Size = std::isnan(font.Size) ? kDefaultFontSize
                                    : std::clamp(font.Size, kSmallestDrawnSize, kLargestDrawnSize);
  spec.Bold = font.Bold;
  spec.Italic = font.Italic;
  spec.Underline = font.Underline;
  spec.Strikethrough = font.Strikethrough;
  return spec;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHigh(c) || IsLow(c) || c == 0) {
      // A lone surrogate has no valid UTF-8 form. A zero unit is replaced too, so the result never
      // holds a NUL byte.
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

TextLayout::TextLayout(const FontSpec& font, const std::string& utf8)
    : layout_(pango_layout_new(Context())) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.Name.c_str());
  // Pango takes sizes in 1/1024 point, so 9.75 points becomes 9984.
  pango_font_description_set_size(description, int(std::lround(font.Size * PANGO_SCALE)));
  pango_font_description_set_weight(description,
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout_, description);
  pango_font_description_free(description);
  if (font.Underline || font.Strikethrough) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.Underline)
      pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Strikethrough) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    // New attributes span the whole text, so they can be set before it. The layout holds its own
    // reference to the list.
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_text(layout_, utf8.data(), int(utf8.size()));
}

TextLayout::~TextLayout() {
  g_object_unref(layout_);
}

double TextLayout::LogicalHeight() const {
  PangoRectangle logical;
  // Empty text still has the height of one line.
  pango_layout_get_extents(layout_, nullptr, &logical);
  return double(logical.height) / PANGO_SCALE;
}

namespace {

TextBox ToBox(const PangoRectangle& r) {
  // The right and bottom edges are summed in integer units before dividing: x 512 and width 1024
  // give 0.5 to 1.5.
  return TextBox{double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE,
                 double(r.x + r.width) / PANGO_SCALE, double(r.y + r.height) / PANGO_SCALE};
}

}  // namespace

TextBox TextLayout::Ink() const {
  // Ink bounds the painted marks, which may reach outside the logical box; blank text can give an
  // empty one.
  PangoRectangle ink;
  pango_layout_get_extents(layout_, &ink, nullptr);
  return ToBox(ink);
}

TextBox TextLayout::Logical() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return ToBox(logical);
}

void TextLayout::Draw(cairo_t* cr, double x, double y) const {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  // Drops the current point, so that the caller's next path does not continue from the text.
  cairo_new_path(cr);
}

}  // namespace clb::raster
