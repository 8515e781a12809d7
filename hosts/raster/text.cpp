#include "clb/hosts/raster/text.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/glyph_masks.h"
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

using HbBlob = std::unique_ptr<hb_blob_t, ReleaseWith<hb_blob_t, hb_blob_destroy>>;
using HbSet = std::unique_ptr<hb_set_t, ReleaseWith<hb_set_t, hb_set_destroy>>;

// What a font's substitution and positioning tables let glyphs meet.
struct Reach {
  HbSet met{hb_set_create()};    // glyphs some lookup may match, or make
  HbSet marks{hb_set_create()};  // glyphs a mark attachment moves
};

// The rows a run's glyphs ink, in Pango units from its baseline (y grows downward):
// top <= y < bottom, none when empty.
struct InkRows {
  int top = 0, bottom = 0;

  bool Empty() const { return bottom <= top; }
  void Add(const InkRows& more) {
    if (more.Empty()) return;
    if (Empty()) {
      *this = more;
      return;
    }
    top = std::min(top, more.top);
    bottom = std::max(bottom, more.bottom);
  }
};

// What a layout found for a sample run in one font and script: the run's analysis (its font,
// script, language, direction), its baseline and its line height; and, for each character as it
// is met, whether a layout keeps that character in the sample's run, in the same font, with a
// glyph of its own.
class PlainStyle {
 public:
  // Nothing when the sample is not one run of found glyphs with its baseline on the pixel grid.
  static std::shared_ptr<PlainStyle> Make(const FontSpec& font, PlainScript script);

  bool Keeps(gunichar c);
  // Shapes a run of kept characters as a layout would, from pieces when the font allows it;
  // nothing when it shapes the run whole.
  PangoGlyphString* ShapeInPieces(const std::string& utf8);
  const PangoAnalysis& Analysis() const { return item_->analysis; }
  PangoFont* Font() const { return item_->analysis.font; }
  int Baseline() const { return baseline_; }  // Pango units below the top
  int Height() const { return height_; }      // Pango units
  // The rows a run of these kept characters may ink, told without shaping it: each character's
  // own glyph, and every glyph that substitution may make of plain text. Nothing when the font
  // may move a glyph up or down, or a character's glyph cannot be told so.
  std::optional<InkRows> InkRowsOf(std::span<const gunichar> chars);

 private:
  PlainStyle(const FontSpec& font, PlainScript script, PangoItemHandle item, int baseline,
             int height)
      : font_(font),
        script_(script),
        item_(std::move(item)),
        baseline_(baseline),
        height_(height) {}
  bool LaysOutInRun(gunichar c) const;
  bool Alone(gunichar c);
  bool ShapesAlone(gunichar c);
  const PangoGlyphString* Word(const std::string& utf8, std::size_t from, std::size_t to);
  bool ReadMadeRows();
  bool ReadCharRows(gunichar c);
  InkRows GlyphRows(hb_codepoint_t glyph) const;
  bool StaysOnItsLine(hb_face_t* face, hb_codepoint_t glyph) const;

  FontSpec font_;
  PlainScript script_;
  PangoItemHandle item_;
  int baseline_, height_;
  std::bitset<kPlainEnd> known_, kept_;
  // Shaping in pieces: the runs shaped whole so far (the fonts' tables are read only once a font
  // has shaped many), the characters shaped alone and their glyphs, and the words between them.
  std::uint32_t shaped_whole_ = 0;
  bool pieces_looked_at_ = false;
  std::optional<Reach> reach_;  // nothing when the font shapes every run whole
  std::bitset<kPlainEnd> alone_known_, alone_;
  std::vector<PangoGlyphInfo> alone_glyph_;
  std::unordered_map<std::string, PangoGlyphs> words_;
  // Rows without shaping: the asks so far, whether the font allows them (told once it has been
  // asked enough), the rows of the glyphs substitution may make, the glyphs positioning may move up
  // or down, and each character's own rows as it is met.
  std::uint32_t rows_asked_ = 0;
  std::optional<bool> rows_told_;
  InkRows made_rows_;
  HbSet moved_{hb_set_create()};
  std::bitset<kPlainEnd> char_rows_known_, char_rows_told_;
  std::vector<InkRows> char_rows_;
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
    // A style is made by layouts of this font, which is held now: nothing is forgotten meanwhile.
    std::optional<PlainStyleRef>& kept = StylesOf(font)[std::size_t(script)];
    if (!kept) kept = PlainStyle::Make(KeyOf(font), script);
    return *kept;
  }

 private:
  using Styles = std::array<std::optional<PlainStyleRef>, kPlainScripts>;

  // The styles of the font, held first; the font asked for last (a list's rows all have one) is
  // found again without hashing its name.
  Styles& StylesOf(const FontSpec& font) {
    if (last_ && SameKey(last_->first, font)) return last_->second;
    Hold(font);
    last_ = &*held_.find(KeyOf(font));
    return last_->second;
  }
  static bool SameKey(const FontSpec& key, const FontSpec& font) {
    return key.Size == font.Size && key.Bold == font.Bold && key.Italic == font.Italic &&
           std::string_view(key.Name) == std::string_view(font.Name);
  }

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
    last_ = nullptr;
  }

  std::unordered_map<FontSpec, Styles, FontSpecHash> held_;
  std::pair<const FontSpec, Styles>* last_ = nullptr;  // in held_, or none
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

// Shaping a run in pieces. HarfBuzz applies a font's lookups to sequences of glyphs; a glyph that
// no lookup can match, as the current glyph or as context, and that none can skip over, is
// shaped the same whatever stands beside it, and so are the pieces on either side of it. Such a
// character is shaped once alone, and a run of plain text is then put together from those glyphs
// and the words between them, each shaped alone (a list's rows share their words: "Item" in every
// row, and digits alone in DejaVu Sans). What a glyph may meet is read from the font's tables,
// conservatively: any table, lookup or rule whose reach cannot be told makes the font shape
// every run whole.
//
//  - every lookup's glyphs, as HarfBuzz collects them (coverage, context, output), are "met";
//  - a rule on classes may name class 0, "every glyph not listed", which the collected glyphs
//    miss: such a rule, or a kerning pair with class 0 that moves anything, shapes runs whole;
//  - mark attachment moves only marks, each by a glyph before it: those lookups are left out, a
//    character they move as a mark is never alone, and a run whose words shaped alone hold such
//    a mark is shaped whole;
//  - a lookup that skips base glyphs, or a glyph classed as a mark or a ligature, would let
//    lookups reach across a glyph: the former shapes runs whole, the latter is never alone;
//  - Apple's tables, and a legacy kerning table that HarfBuzz would apply, shape runs whole.

// A font table read with every offset checked: a read past its end gives 0 and marks it broken.
class FontTable {
 public:
  FontTable(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
    unsigned length = 0;
    data_ = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob_.get(), &length));
    size_ = data_ ? length : 0;
  }
  bool Present() const { return size_ > 0; }
  bool Broken() const { return broken_; }
  unsigned U16(std::size_t at) const {
    if (at + 2 > size_) {
      broken_ = true;
      return 0;
    }
    return unsigned(data_[at]) << 8 | data_[at + 1];
  }
  std::size_t U32(std::size_t at) const { return std::size_t(U16(at)) << 16 | U16(at + 2); }

 private:
  HbBlob blob_;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  mutable bool broken_ = false;
};

constexpr unsigned kIgnoreBaseGlyphs = 0x2;

// Adds a coverage table's glyphs; false for a table of a format it does not know.
bool AddCoverage(const FontTable& table, std::size_t at, hb_set_t* glyphs) {
  const unsigned format = table.U16(at), count = table.U16(at + 2);
  if (format != 1 && format != 2) return false;
  for (unsigned i = 0; i < count && !table.Broken(); ++i) {
    if (format == 1) {
      hb_set_add(glyphs, table.U16(at + 4 + 2 * i));
    } else {
      const std::size_t range = at + 4 + 6 * i;
      const unsigned first = table.U16(range), last = table.U16(range + 2);
      if (first <= last) hb_set_add_range(glyphs, first, last);
    }
  }
  return !table.Broken();
}

// Whether `count` classes from `at` are all other than 0.
bool NoClassZero(const FontTable& table, std::size_t at, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    if (table.U16(at + 2 * i) == 0) return false;
  }
  return true;
}

// Whether no rule of a context subtable on classes names class 0 past its first glyph (which
// the coverage holds); `chained` for one with classes before and after.
bool RulesNameNoClassZero(const FontTable& table, std::size_t sub, bool chained) {
  const std::size_t sets_at = sub + (chained ? 10 : 6);
  const unsigned sets = table.U16(sets_at);
  for (unsigned k = 0; k < sets && !table.Broken(); ++k) {
    const unsigned set_offset = table.U16(sets_at + 2 + 2 * k);
    if (set_offset == 0) continue;
    const std::size_t set = sub + set_offset;
    const unsigned rules = table.U16(set);
    for (unsigned r = 0; r < rules && !table.Broken(); ++r) {
      std::size_t at = set + table.U16(set + 2 + 2 * r);
      if (chained) {
        const unsigned before = table.U16(at);
        if (!NoClassZero(table, at + 2, before)) return false;
        at += 2 + 2 * std::size_t(before);
      }
      const unsigned input = table.U16(at);
      const std::size_t input_classes = at + (chained ? 2 : 4);
      if (input > 1 && !NoClassZero(table, input_classes, input - 1)) return false;
      if (chained) {
        at = input_classes + 2 * std::size_t(input > 0 ? input - 1 : 0);
        if (!NoClassZero(table, at + 2, table.U16(at))) return false;
      }
    }
  }
  return !table.Broken();
}

// Whether a kerning subtable on classes moves nothing for a second glyph of class 0.
bool ClassZeroPairsMoveNothing(const FontTable& table, std::size_t sub) {
  const unsigned record =
      2 * unsigned(std::popcount(table.U16(sub + 4)) + std::popcount(table.U16(sub + 6)));
  const unsigned firsts = table.U16(sub + 12), seconds = table.U16(sub + 14);
  for (unsigned c = 0; c < firsts && !table.Broken(); ++c) {
    const std::size_t at = sub + 16 + std::size_t(c) * seconds * record;
    for (unsigned b = 0; b < record; b += 2) {
      if (table.U16(at + b) != 0) return false;
    }
  }
  return !table.Broken();
}

// A lookup's k-th subtable and its type; an extension's subtable is read in its place.
struct Subtable {
  unsigned type;
  std::size_t at;
};

Subtable SubtableOf(const FontTable& table, std::size_t lookup, unsigned k, unsigned extension) {
  Subtable sub{table.U16(lookup), lookup + table.U16(lookup + 6 + 2 * k)};
  if (sub.type == extension) {
    sub.type = table.U16(sub.at + 2);
    sub.at += table.U32(sub.at + 4);
  }
  return sub;
}

// Reads one table into `reach`; false when its reach cannot be told.
bool ReadTable(hb_face_t* face, hb_tag_t tag, Reach& reach) {
  const FontTable table(face, tag);
  if (!table.Present()) return true;
  const bool gsub = tag == HB_OT_TAG_GSUB;
  const unsigned extension = gsub ? 7 : 9, last_type = 8;
  const std::size_t list = table.U16(8);
  const unsigned lookups = table.U16(list);
  for (unsigned l = 0; l < lookups && !table.Broken(); ++l) {
    const std::size_t lookup = list + table.U16(list + 2 + 2 * l);
    if (table.U16(lookup + 2) & kIgnoreBaseGlyphs) return false;
    bool attaches_marks = false;
    const unsigned subtables = table.U16(lookup + 4);
    for (unsigned k = 0; k < subtables && !table.Broken(); ++k) {
      const auto [type, sub] = SubtableOf(table, lookup, k, extension);
      if (type == 0 || type > last_type || type == extension) return false;
      const unsigned format = table.U16(sub);
      if (!gsub && type >= 4 && type <= 6) {
        if (!AddCoverage(table, sub + table.U16(sub + 2), reach.marks.get())) return false;
        attaches_marks = true;
      }
      const bool context = gsub ? type == 5 : type == 7;
      const bool chained = gsub ? type == 6 : type == 8;
      if ((context || chained) && format == 2 && !RulesNameNoClassZero(table, sub, chained)) {
        return false;
      }
      if (!gsub && type == 2 && format == 2 && !ClassZeroPairsMoveNothing(table, sub)) {
        return false;
      }
    }
    if (attaches_marks) continue;
    hb_ot_layout_lookup_collect_glyphs(face, tag, l, reach.met.get(), reach.met.get(),
                                       reach.met.get(), reach.met.get());
  }
  return !table.Broken();
}

bool HasTable(hb_face_t* face, const char* tag) {
  const HbBlob blob(hb_face_reference_table(face, hb_tag_from_string(tag, 4)));
  return hb_blob_get_length(blob.get()) > 0;
}

// Whether HarfBuzz shapes with the tables of Apple's own kind rather than OpenType's.
bool ShapesWithAppleTables(hb_face_t* face) {
  for (const char* apple : {"morx", "mort", "kerx", "trak"}) {
    if (HasTable(face, apple)) return true;
  }
  return false;
}

// Whether HarfBuzz would kern with the legacy table: when there is one and the positioning table
// has no kerning feature.
bool KernsWithLegacyTable(hb_face_t* face) {
  if (!HasTable(face, "kern")) return false;
  constexpr unsigned kBatch = 32;
  std::array<hb_tag_t, kBatch> tags;
  for (unsigned start = 0;; start += kBatch) {
    unsigned count = kBatch;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, start, &count, tags.data());
    for (unsigned i = 0; i < count; ++i) {
      if (tags[i] == HB_TAG('k', 'e', 'r', 'n')) return false;
    }
    if (count < kBatch) return true;
  }
}

// What a plain run's glyphs may meet; false when the font's tables cannot tell (or a set could not
// hold every glyph). Without a positioning table HarfBuzz would place marks by their characters,
// so such a font is not read.
bool ReadReach(hb_font_t* font, Reach& reach) {
  hb_face_t* face = hb_font_get_face(font);
  if (ShapesWithAppleTables(face)) return false;
  if (!HasTable(face, "GPOS") || KernsWithLegacyTable(face)) return false;
  return ReadTable(face, HB_OT_TAG_GSUB, reach) && ReadTable(face, HB_OT_TAG_GPOS, reach) &&
         hb_set_allocation_successful(reach.met.get()) &&
         hb_set_allocation_successful(reach.marks.get());
}

// The parts of a positioning value that move a glyph, or those after it, up or down: the
// vertical placement and advance, and their device adjustments.
constexpr unsigned kVerticalValues = 0x0002 | 0x0008 | 0x0020 | 0x0080;

// Adds to `moved` the glyphs the positioning table may move up or down, the marks it attaches to
// others; false when it may so move any glyph (a single or pair adjustment with a vertical part,
// a cursive attachment) or cannot be read. Contextual lookups only call others, read in turn.
bool ReadVerticalMoves(hb_face_t* face, hb_set_t* moved) {
  const FontTable table(face, HB_OT_TAG_GPOS);
  if (!table.Present()) return true;
  constexpr unsigned kExtension = 9;
  const std::size_t list = table.U16(8);
  const unsigned lookups = table.U16(list);
  for (unsigned l = 0; l < lookups && !table.Broken(); ++l) {
    const std::size_t lookup = list + table.U16(list + 2 + 2 * l);
    const unsigned subtables = table.U16(lookup + 4);
    for (unsigned k = 0; k < subtables && !table.Broken(); ++k) {
      const auto [type, sub] = SubtableOf(table, lookup, k, kExtension);
      if (type == 1 && (table.U16(sub + 4) & kVerticalValues)) return false;
      if (type == 2 && ((table.U16(sub + 4) | table.U16(sub + 6)) & kVerticalValues)) return false;
      if (type >= 4 && type <= 6 && !AddCoverage(table, sub + table.U16(sub + 2), moved)) {
        return false;
      }
      if (type == 0 || type == 3 || type >= kExtension) return false;
    }
  }
  return !table.Broken() && hb_set_allocation_successful(moved);
}

// A font shapes this many runs whole before its tables are read for shaping in pieces, so that a
// list shown once does not pay for reading them.
constexpr std::uint32_t kWholeBeforePieces = 64;
// The words kept per font; all are forgotten when one more comes.
constexpr std::size_t kMostWords = 1024;

std::size_t PlainCharBytes(unsigned char lead) {
  return lead < 0x80 ? 1 : 2;
}

gunichar PlainCharAt(const std::string& utf8, std::size_t i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  if (lead < 0x80) return lead;
  return (gunichar(lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
}

bool HoldsAny(const PangoGlyphString& shaped, const hb_set_t* glyphs) {
  for (int i = 0; i < shaped.num_glyphs; ++i) {
    if (hb_set_has(glyphs, shaped.glyphs[i].glyph)) return true;
  }
  return false;
}

// Appends glyphs whose clusters count from `offset` bytes into the run. Pango reallocates both
// arrays at every resize, so the string is resized only once its room is used up.
void AppendGlyphs(PangoGlyphString* to, const PangoGlyphInfo* glyphs, const int* clusters,
                  int count, int offset) {
  const int start = to->num_glyphs;
  if (start + count > to->space) {
    pango_glyph_string_set_size(to, start + count);
  } else {
    to->num_glyphs = start + count;
  }
  for (int i = 0; i < count; ++i) {
    to->glyphs[start + i] = glyphs[i];
    to->log_clusters[start + i] = clusters[i] + offset;
  }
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

bool PlainStyle::Alone(gunichar c) {
  if (!alone_known_[c]) {
    alone_[c] = ShapesAlone(c);
    alone_known_[c] = true;
  }
  return alone_[c];
}

// A kept character whose glyph nothing meets, nor skips, and which shapes alone as just that
// glyph where the pen stands.
bool PlainStyle::ShapesAlone(gunichar c) {
  hb_font_t* font = pango_font_get_hb_font(Font());
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(font, c, &glyph) || hb_set_has(reach_->met.get(), glyph) ||
      hb_set_has(reach_->marks.get(), glyph)) {
    return false;
  }
  const hb_ot_layout_glyph_class_t kind =
      hb_ot_layout_get_glyph_class(hb_font_get_face(font), glyph);
  if (kind != HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED &&
      kind != HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH) {
    return false;
  }
  char bytes[6];
  const int length = g_unichar_to_utf8(c, bytes);
  const PangoGlyphs shaped(pango_glyph_string_new());
  pango_shape_with_flags(bytes, length, bytes, length, &Analysis(), shaped.get(),
                         PANGO_SHAPE_ROUND_POSITIONS);
  if (shaped->num_glyphs != 1) return false;
  const PangoGlyphInfo& info = shaped->glyphs[0];
  if (info.glyph != glyph || info.geometry.x_offset != 0 || info.geometry.y_offset != 0 ||
      info.attr.is_color || shaped->log_clusters[0] != 0) {
    return false;
  }
  alone_glyph_[c] = info;
  return true;
}

// The word shaped alone; nothing when it holds a glyph that mark attachment moves.
const PangoGlyphString* PlainStyle::Word(const std::string& utf8, std::size_t from,
                                         std::size_t to) {
  std::string word = utf8.substr(from, to - from);
  if (auto found = words_.find(word); found != words_.end()) return found->second.get();
  if (words_.size() >= kMostWords) words_.clear();
  PangoGlyphs shaped(pango_glyph_string_new());
  pango_shape_with_flags(word.data(), int(word.size()), word.data(), int(word.size()), &Analysis(),
                         shaped.get(), PANGO_SHAPE_ROUND_POSITIONS);
  if (HoldsAny(*shaped, reach_->marks.get())) shaped.reset();
  return words_.emplace(std::move(word), std::move(shaped)).first->second.get();
}

PangoGlyphString* PlainStyle::ShapeInPieces(const std::string& utf8) {
  // Read the font's tables once it has shaped enough runs whole.
  if (!pieces_looked_at_) {
    if (++shaped_whole_ < kWholeBeforePieces) return nullptr;
    pieces_looked_at_ = true;
    reach_.emplace();
    if (!ReadReach(pango_font_get_hb_font(Font()), *reach_)) {
      reach_.reset();
    } else {
      alone_glyph_.resize(kPlainEnd);
    }
  }
  if (!reach_) return nullptr;

  // The characters shaped alone, and the words between them, with room for a glyph a byte.
  PangoGlyphs glyphs(pango_glyph_string_new());
  pango_glyph_string_set_size(glyphs.get(), int(utf8.size()));
  glyphs->num_glyphs = 0;
  bool split = false, whole = false;
  std::size_t word = 0;
  const auto add_word = [&](std::size_t end) {
    if (end == word) return;
    const PangoGlyphString* shaped = Word(utf8, word, end);
    if (!shaped) {
      whole = true;
      return;
    }
    AppendGlyphs(glyphs.get(), shaped->glyphs, shaped->log_clusters, shaped->num_glyphs, int(word));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t bytes = PlainCharBytes(static_cast<unsigned char>(utf8[i]));
    const gunichar c = PlainCharAt(utf8, i);
    if (Alone(c)) {
      split = true;
      add_word(i);
      const int cluster = 0;
      AppendGlyphs(glyphs.get(), &alone_glyph_[c], &cluster, 1, int(i));
      word = i + bytes;
    }
    i += bytes;
  }
  if (!split) return nullptr;
  add_word(utf8.size());
  return whole ? nullptr : glyphs.release();
}

std::optional<InkRows> PlainStyle::InkRowsOf(std::span<const gunichar> chars) {
  if (!rows_told_) {
    if (++rows_asked_ < kAskedBeforeRows) return std::nullopt;
    rows_told_ = ReadMadeRows();
  }
  if (!*rows_told_) return std::nullopt;
  InkRows rows = made_rows_;
  for (const gunichar c : chars) {
    if (!char_rows_known_[c]) {
      char_rows_told_[c] = ReadCharRows(c);
      char_rows_known_[c] = true;
    }
    if (!char_rows_told_[c]) return std::nullopt;
    rows.Add(char_rows_[c]);
  }
  return rows;
}

// The font-wide part: every glyph that the substitution table may make of plain characters
// (HarfBuzz's closure of their glyphs under every lookup, whatever features are on), each
// one's rows; false when the font shapes with other tables, may move glyphs up or down, or a set
// could not hold its glyphs.
bool PlainStyle::ReadMadeRows() {
  hb_font_t* font = pango_font_get_hb_font(Font());
  hb_face_t* face = hb_font_get_face(font);
  if (ShapesWithAppleTables(face) || KernsWithLegacyTable(face)) return false;
  if (!ReadVerticalMoves(face, moved_.get())) return false;
  const HbSet plain(hb_set_create()), lookups(hb_set_create()), made(hb_set_create());
  for (gunichar c = 0; c < kPlainEnd; ++c) {
    hb_codepoint_t glyph = 0;
    if (IsPlain(c) && hb_font_get_nominal_glyph(font, c, &glyph)) hb_set_add(plain.get(), glyph);
  }
  const unsigned count = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB);
  for (unsigned l = 0; l < count; ++l) {
    hb_set_add(lookups.get(), l);
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, l, nullptr, nullptr, nullptr,
                                       made.get());
  }
  hb_ot_layout_lookups_substitute_closure(face, lookups.get(), plain.get());
  hb_set_intersect(made.get(), plain.get());
  for (const hb_set_t* set : {plain.get(), lookups.get(), made.get()}) {
    if (!hb_set_allocation_successful(set)) return false;
  }
  for (hb_codepoint_t glyph = HB_SET_VALUE_INVALID; hb_set_next(made.get(), &glyph);) {
    if (!StaysOnItsLine(face, glyph)) return false;
    made_rows_.Add(GlyphRows(glyph));
  }
  char_rows_.resize(kPlainEnd);
  return true;
}

// A character's rows are those of its own glyph, which HarfBuzz takes as the font maps it.
bool PlainStyle::ReadCharRows(gunichar c) {
  hb_font_t* font = pango_font_get_hb_font(Font());
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(font, c, &glyph)) return false;
  if (!StaysOnItsLine(hb_font_get_face(font), glyph)) return false;
  char_rows_[c] = GlyphRows(glyph);
  return true;
}

// Whether positioning leaves the glyph on the baseline: no mark that may be attached, or placed
// as one.
bool PlainStyle::StaysOnItsLine(hb_face_t* face, hb_codepoint_t glyph) const {
  return !hb_set_has(moved_.get(), glyph) &&
         hb_ot_layout_get_glyph_class(face, glyph) != HB_OT_LAYOUT_GLYPH_CLASS_MARK;
}

// The glyph's ink as a run's ink counts it (the extents the font gives, hinted as drawn); a
// glyph without height inks no rows.
InkRows PlainStyle::GlyphRows(hb_codepoint_t glyph) const {
  PangoRectangle ink;
  pango_font_get_glyph_extents(Font(), PangoGlyph(glyph), &ink, nullptr);
  if (ink.height <= 0) return {};
  return InkRows{ink.y, ink.y + ink.height};
}

}  // namespace

std::size_t FontsHeld() {
  return Fonts().Count();
}

namespace {

std::uint64_t layouts_made = 0;
std::uint64_t texts_shaped = 0;
std::uint64_t texts_in_pieces = 0;
std::uint64_t runs_shown_directly = 0;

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
  // Each plain character's script, looked up once.
  static const std::array<GUnicodeScript, kPlainEnd> scripts = [] {
    std::array<GUnicodeScript, kPlainEnd> found;
    for (gunichar c = 0; c < kPlainEnd; ++c) found[c] = g_unichar_get_script(c);
    return found;
  }();
  bool latin = false, visible = false;
  for (std::size_t i = 0; i < chars.count; ++i) {
    const gunichar c = chars.codes[i];
    const GUnicodeScript script = scripts[c];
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
// character would leave it. The characters are left in `chars`.
PlainStyleRef StyleFor(const FontSpec& font, const std::string& utf8, PlainChars& chars) {
  if (font.Underline || font.Strikethrough) return nullptr;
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

PlainStyleRef StyleFor(const FontSpec& font, const std::string& utf8) {
  PlainChars chars;
  return StyleFor(font, utf8, chars);
}

std::uint64_t texts_passed_by = 0;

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
  PangoGlyphs glyphs(style->ShapeInPieces(utf8));
  if (glyphs) {
    ++texts_in_pieces;
  } else {
    glyphs.reset(pango_glyph_string_new());
    pango_shape_with_flags(utf8.data(), int(utf8.size()), utf8.data(), int(utf8.size()),
                           &style->Analysis(), glyphs.get(), PANGO_SHAPE_ROUND_POSITIONS);
  }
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

std::uint64_t TextsShapedInPieces() {
  return texts_in_pieces;
}

std::uint64_t RunsShownDirectly() {
  return runs_shown_directly;
}

namespace {

// The layouts kept for the whole process; it holds only layouts made here, so each it gives back
// is a TextLayout.
KeptLayouts& Kept() {
  static KeptLayouts kept([](const FontSpec& f, const std::string& text) {
    return std::make_shared<const TextLayout>(f, text);
  });
  return kept;
}

}  // namespace

std::uint64_t TextsPassedBy() {
  return texts_passed_by;
}

// A text printed within the clip's rows has its logical box there, so only one printed above or
// below them is looked at. Its rows are placed as TextBoxAt places a laid-out text's.
bool MayReachRows(const FontSpec& font, const std::string& utf8, double y, const PixelRect& clip) {
  if (y >= double(clip.y0) && y < double(clip.y1)) return true;
  // Step: a text kept laid out is told by its own box, as cheaply.
  if (const auto kept = Kept().Find(font, utf8)) {
    const PixelRect box = TextBoxAt(*kept, double(clip.x0), y);
    if (box.y0 < clip.y1 && box.y1 > clip.y0) return true;
    ++texts_passed_by;
    return false;
  }
  PlainChars chars;
  const PlainStyleRef style = StyleFor(font, utf8, chars);
  if (!style) return true;
  const std::optional<InkRows> rows = style->InkRowsOf({chars.codes.data(), chars.count});
  if (!rows) return true;
  const double baseline = style->Baseline();
  TextBox ink;  // x0 < x1 stands for a text with ink; only the rows count here
  if (!rows->Empty()) {
    ink = {0, (baseline + rows->top) / PANGO_SCALE, 1, (baseline + rows->bottom) / PANGO_SCALE};
  }
  const TextBox logical{0, 0, 0, double(style->Height()) / PANGO_SCALE};
  const PixelRect box = TextBoxOf(ink, logical, double(clip.x0), y);
  if (box.y0 < clip.y1 && box.y1 > clip.y0) return true;
  ++texts_passed_by;
  return false;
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

double TextLayout::LogicalHeight() const noexcept {
  return logical_height_;
}

TextBox TextLayout::Ink() const noexcept {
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

TextBox TextLayout::Logical() const noexcept {
  return logical_;
}

namespace {

// A run this long is handed to Pango rather than placed on the stack.
constexpr int kMostGlyphsPlaced = 2 * int(kLongestPlainRun);

// Shows a plain run's glyphs from the pen at (x, y) straight through cairo, placed as Pango's own
// renderer places them: each at the sum of the advances before it plus its offset, in the font's
// scaled font, in the source already set. That skips the renderer's set-up, which costs more than
// the glyphs of a short row. False, having drawn nothing, for a run with a glyph that the renderer
// treats apart (empty, missing, in colour) or one too long, which Pango then draws.
bool ShowGlyphsDirectly(cairo_t* cr, PangoFont* font, const PangoGlyphString& glyphs, double x,
                        double y, const TargetMemory* memory) {
  if (glyphs.num_glyphs > kMostGlyphsPlaced) return false;
  std::array<cairo_glyph_t, kMostGlyphsPlaced> placed;
  int advance = 0;
  for (int i = 0; i < glyphs.num_glyphs; ++i) {
    const PangoGlyphInfo& info = glyphs.glyphs[i];
    if (info.glyph == PANGO_GLYPH_EMPTY || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
        info.attr.is_color) {
      return false;
    }
    placed[std::size_t(i)].index = info.glyph;
    placed[std::size_t(i)].x = x + double(advance + info.geometry.x_offset) / PANGO_SCALE;
    placed[std::size_t(i)].y =
        info.geometry.y_offset == 0 ? y : y + double(info.geometry.y_offset) / PANGO_SCALE;
    advance += info.geometry.width;
  }
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
  if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return false;
  ++runs_shown_directly;
  // Step: glyphs on whole pixels are composited from the masks cairo made of them, sparing cairo's
  // set-up for the run.
  if (CompositeGlyphMasks(cr, scaled, placed.data(), glyphs.num_glyphs, memory)) return true;
  // Step: the font is set as the renderer sets it, and left set: nothing else drawn takes the
  // context's font, and the next row in the same font then finds it there (setting it anew would
  // have cairo look its scaled font up again at every row).
  cairo_set_scaled_font(cr, scaled);
  cairo_show_glyphs(cr, placed.data(), glyphs.num_glyphs);
  return true;
}

}  // namespace

// A plain run's baseline is a whole number of pixels below the top, so the pen there puts the
// glyphs where a layout drawn from (x, y) puts them, to the last bit of cairo's fixed point.
void TextLayout::Draw(cairo_t* cr, double x, double y, const TargetMemory* memory) const {
  if (run_) {
    // Step: the pen goes where the renderer would start, cairo's fixed point rounding it.
    cairo_move_to(cr, x, y + double(run_->style->Baseline() / PANGO_SCALE));
    double pen_x = 0, pen_y = 0;
    cairo_get_current_point(cr, &pen_x, &pen_y);
    if (!ShowGlyphsDirectly(cr, run_->style->Font(), *run_->glyphs, pen_x, pen_y, memory)) {
      pango_cairo_show_glyph_string(cr, run_->style->Font(), run_->glyphs.get());
    }
  } else {
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
  }
  cairo_new_path(cr);
}

std::shared_ptr<const TextLayout> SharedLayout(const FontSpec& font, const std::string& utf8) {
  return std::static_pointer_cast<const TextLayout>(Kept().Get(font, utf8));
}

}  // namespace clb::raster
