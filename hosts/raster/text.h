// Text for the built-in host: one Pango context at 96 DPI with fixed cairo font options (grey
// antialiasing, hinted metrics, slight hinting), so that a text measures and draws the same on
// every run and in every strip of a canvas. Texts arrive as 16-bit strings and are converted to
// UTF-8 here: an unpaired surrogate and a NUL both become U+FFFD, so nothing is cut short. Line
// breaks are drawn as Pango draws them, one line below the other.
//
// Laying out a text is the dearest step of drawing it, so layouts are kept by (font attributes,
// text) among the most recently used ones (SharedLayout, with the record host's KeptLayouts). A
// layout depends on nothing else (the one context's settings never change), so a kept layout
// measures and draws exactly as a new one would.
//
// A row's text is nearly always a short run of plain Latin letters, digits and punctuation in one
// font, and for such a run a layout's work (itemizing, breaking into lines, measuring line by
// line) finds the same font, analysis and line height every time: only the glyphs differ. So a
// plain run is shaped directly with the analysis a layout gave a sample run of the same font and
// script, and drawn with that run's baseline; a character joins only once a layout has shown it
// to stay in that run, in that font, with a glyph of its own. Anything else (other scripts,
// marks, controls, line breaks, tabs, underline or strikethrough, a fallback font, a baseline off
// the pixel grid) is left to a layout, so both ways give the same extents and the same pixels.
// Most of a new row's cost is that shaping; but a list's rows share their words, and in most fonts
// digits take part in no kerning or ligature. So once a font has shaped many runs its tables are
// read, and a run holding characters that no lookup can reach (text.cpp says how that is told) is
// joined from those characters' glyphs and the words between them, each shaped once and kept.
//
// A list draws the rows just above and below the part it is asked for, as a letter may reach a
// little past its own row; those rows are nearly always plain runs whose ink reaches none of the
// part. The rows a plain run may ink are told without shaping it, from its characters' own
// glyphs and every glyph that the font's substitutions may make of plain text (read once from
// its tables, with the positioning table telling that nothing moves up or down), so such a row
// is passed by without a layout. Any other text is laid out to be sure.
//
// Pango and fontconfig keep, for every font a layout asks for, what they found for it, for the
// life of the font map; so the host counts the fonts asked for and empties the font map's caches
// when one more would pass a fixed bound (a list uses a few fonts, a host that tries thousands of
// sizes no longer grows without end).
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "clb/host/font.h"
#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/raster/kept_layouts.h"
#include "clb/hosts/raster/platform.h"

typedef struct _PangoLayout PangoLayout;

namespace clb::raster {

class TargetMemory;

// Whether a text may be shaped directly, or must be laid out by Pango as a whole.
enum class TextPath { kAny, kLayoutOnly };

class TextLayout final : public TextMetrics {
 public:
  TextLayout(const FontSpec& font, const std::string& utf8, TextPath path = TextPath::kAny);
  ~TextLayout() override;
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Height of the logical extents, all lines together.
  double LogicalHeight() const noexcept override;
  // The extents of the ink (every pixel the glyphs touch) and the logical extents.
  TextBox Ink() const noexcept override;
  TextBox Logical() const noexcept override;
  // Draws with the layout's top-left corner at (x, y) in the source colour already set on cr;
  // `memory`, when given, is cr's target opened for writing (glyph_masks.h).
  void Draw(cairo_t* cr, double x, double y, const TargetMemory* memory = nullptr) const;
  // Whether the text was shaped directly, without a layout.
  bool Shaped() const { return run_ != nullptr; }

 private:
  struct PlainRun;
  static std::unique_ptr<const PlainRun> ShapePlainRun(const FontSpec& font,
                                                       const std::string& utf8);
  void LayOut(const FontSpec& font, const std::string& utf8);

  PangoLayout* layout_ = nullptr;  // or else
  std::unique_ptr<const PlainRun> run_;
  TextBox logical_;  // measured when made
  double logical_height_ = 0;
  // The ink needs every glyph's own extents, which drawing does without: measured when first
  // asked for.
  mutable std::optional<TextBox> ink_;
};

// How many texts have been shaped directly so far, in the whole process (each also counts among
// LayoutsMade).
std::uint64_t TextsShaped();
// How many of those were put together from characters and words shaped alone.
std::uint64_t TextsShapedInPieces();
// How many shaped texts have been drawn with their glyphs handed straight to cairo.
std::uint64_t RunsShownDirectly();

// Whether a text printed with its layout's top-left corner at height y may ink a row of the clip,
// as far as can be told without laying it out: a kept layout tells by its own box; a plain run
// (one the text is shaped directly as) inks no row beyond those its characters' own glyphs
// reach, and those of the glyphs that substitution may make of plain text. True for any other
// text.
bool MayReachRows(const FontSpec& font, const std::string& utf8, double y, const PixelRect& clip);
// A font is asked this many times before its tables are read for the rows its runs reach (until
// then MayReachRows says a text may reach any), so that a list shown once does not pay for it.
inline constexpr std::uint32_t kAskedBeforeRows = 64;
// How many texts MayReachRows has passed by, in the whole process.
std::uint64_t TextsPassedBy();

// The layout of `utf8` in `font`, made at the first call and kept among the kKeptLayouts most
// recently used (kept_layouts.h).
std::shared_ptr<const TextLayout> SharedLayout(const FontSpec& font, const std::string& utf8);

// Pango and fontconfig keep what they find for each font they are asked for. The host lets them
// hold at most this many fonts (by name, size, weight and slant) and then has them forget all.
inline constexpr std::size_t kMostHeldFonts = 64;
// How many fonts they hold now: the distinct ones asked for since they last forgot.
std::size_t FontsHeld();

}  // namespace clb::raster
