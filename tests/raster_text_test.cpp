// The built-in host's text layouts: measuring texts too wide for Pango's own arithmetic, the
// fonts the host holds while many distinct fonts come and go, and plain runs shaped directly,
// which must measure and draw exactly as a layout of the same text does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/raster/text.h"

namespace clb::raster {
namespace {

// The bytes of a text drawn at (x, y) on a white surface whose canvas rows start at `top`, as a
// kept raster far down a list starts.
std::vector<unsigned char> DrawnBytes(const TextLayout& layout, double x, double y,
                                      double top = 0) {
  const TextBox ink = layout.Ink(), logical = layout.Logical();
  const int width = int(std::ceil(std::max({ink.x1, logical.x1, 0.0}))) + 16;
  const int height = int(std::ceil(std::max({ink.y1, logical.y1, 0.0}))) + 16;
  const CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    const CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_translate(cr.get(), 0, -top);
    cairo_set_source_rgb(cr.get(), 0.1, 0.2, 0.6);
    layout.Draw(cr.get(), x, y + top);
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  return std::vector<unsigned char>(
      data, data + std::size_t(cairo_image_surface_get_stride(surface.get())) * height);
}

void ExpectSameBox(const TextBox& shaped, const TextBox& laid_out, const char* what) {
  EXPECT_EQ(shaped.x0, laid_out.x0) << what;
  EXPECT_EQ(shaped.y0, laid_out.y0) << what;
  EXPECT_EQ(shaped.x1, laid_out.x1) << what;
  EXPECT_EQ(shaped.y1, laid_out.y1) << what;
}

// Measures and draws the text both ways, at whole and fractional places and far down a canvas.
void ExpectSameAsLayout(const FontSpec& font, const std::string& text) {
  const TextLayout any(font, text);
  const TextLayout layout(font, text, TextPath::kLayoutOnly);
  EXPECT_EQ(any.LogicalHeight(), layout.LogicalHeight());
  ExpectSameBox(any.Logical(), layout.Logical(), "logical");
  ExpectSameBox(any.Ink(), layout.Ink(), "ink");
  struct Place {
    double x, y, top;
  };
  for (const Place p : {Place{2, 1, 0}, Place{0.5, 3.25, 0}, Place{5.75, 0.4, 0},
                        Place{3, 2.5, 32000}, Place{1.3, 7, 262000.5}}) {
    EXPECT_TRUE(DrawnBytes(any, p.x, p.y, p.top) == DrawnBytes(layout, p.x, p.y, p.top))
        << "drawn at (" << p.x << ", " << p.y << ") below " << p.top;
  }
}

const std::vector<FontSpec>& TextFonts() {
  static const std::vector<FontSpec> fonts = {
      {.Name = "DejaVu Sans", .Size = 8},
      {.Name = "DejaVu Sans", .Size = 8, .Bold = true},
      {.Name = "DejaVu Sans", .Size = 8, .Italic = true},
      {.Name = "DejaVu Sans", .Size = 11.25, .Bold = true, .Italic = true},
      {.Name = "DejaVu Sans", .Size = 8, .Underline = true},
      {.Name = "DejaVu Sans", .Size = 8, .Strikethrough = true},
      {.Name = "DejaVu Serif", .Size = 10},
      {.Name = "DejaVu Sans Mono", .Size = 9},
      {.Name = "Verdana", .Size = 7},  // not installed: drawn in a substitute
      {.Name = "DejaVu Sans", .Size = kSmallestDrawnSize},
      {.Name = "DejaVu Sans", .Size = 37.5},
  };
  return fonts;
}

// Plain Latin, with kerning, ligatures, accents, spaces at either end, digits and signs alone;
// and texts of other scripts, marks, right-to-left, emoji, breaks, tabs and controls.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {
      "Item 00001",
      "M",
      "Mg",
      "Hello, World!",
      "AV Ta To WAVE Yo",
      "office fluff",
      "\u00c7a va? \u00c6r\u00f8 \u0152uvre \u0141\u00f3d\u017a \u01c4",
      "  spaced  ",
      "12345",
      "-1.5% (x) [y] {z}",
      "   ",
      "a\u00a0b",
      "co\u00adop",
      "\u00a9 \u00ae",
      "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1",
      "\u041f\u0440\u0438\u0432\u0435\u0442",
      "\u0645\u0631\u062d\u0628\u0627",
      "abc \u05e9\u05dc\u05d5\u05dd",
      "\u0928\u092e\u0938\u094d\u0924\u0947",
      "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
      "\u6f22\u5b57\u304b\u306a",
      "e\u0301 a\u0308",
      "ok \U0001f600",
      "1\ufe0f\u20e3",
      "one\ntwo",
      "a\r\nb",
      "a\tb",
      "a\x01"
      "b",
      "x\ufffd",
      "fi\u200dx",
      "",
  };
  return texts;
}

TEST(PlainRun, MeasuresAndDrawsExactlyAsALayout) {
  for (const FontSpec& font : TextFonts()) {
    for (const std::string& text : Texts()) {
      SCOPED_TRACE(font.Name + " " + std::to_string(font.Size) + (font.Bold ? " bold" : "") +
                   (font.Italic ? " italic" : "") + (font.Underline ? " underline" : "") +
                   (font.Strikethrough ? " strikethrough" : "") + ": \"" + text + "\"");
      ExpectSameAsLayout(font, text);
    }
  }
}

TEST(PlainRun, PlainLatinIsShapedDirectlyAndTheRestIsLaidOut) {
  struct Case {
    FontSpec font;
    std::string text;
    bool shaped;
  };
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const Case cases[] = {
      {usual, "Item 00001", true},
      {usual, "12345", true},
      {usual, "\u00c7a va? \u0141\u00f3d\u017a", true},
      {{.Name = "DejaVu Serif", .Size = 10, .Bold = true, .Italic = true}, "Hello!", true},
      {{.Name = "Verdana", .Size = 7}, "Item 00001", true},
      {usual, "   ", false},
      {usual, "", false},
      {usual, "a\tb", false},
      {usual, "one\ntwo", false},
      {usual, "e\u0301", false},
      {usual, "\u041f\u0440\u0438", false},
      {usual, "abc \u05e9\u05dc", false},
      {usual, "ok \U0001f600", false},
      {usual, "co\u00adop", false},
      {usual, "x\ufffd", false},
      {{.Name = "DejaVu Sans", .Size = 8, .Underline = true}, "Item", false},
      {{.Name = "DejaVu Sans", .Size = 8, .Strikethrough = true}, "Item", false},
      {usual, std::string(300, 'x'), false},  // longer than a row's text
  };
  for (const Case& c : cases) {
    const TextLayout layout(c.font, c.text);
    EXPECT_EQ(layout.Shaped(), c.shaped) << c.text;
    EXPECT_EQ(SharedLayout(c.font, c.text)->Shaped(), c.shaped) << c.text;
    // A shaped text hands its glyphs straight to cairo; the others are drawn by Pango.
    const std::uint64_t direct = RunsShownDirectly();
    DrawnBytes(layout, 2, 1);
    EXPECT_EQ(RunsShownDirectly() - direct, c.shaped ? 1u : 0u) << c.text;
  }
}

// Once a font has shaped many runs, a run holding characters that its lookups never meet (digits
// in DejaVu Sans) is put together from those characters and the words between them, each shaped
// alone: it must measure and draw exactly as a layout of the whole text does, next to kerning
// pairs, ligatures, accents and spaces, in every font; and a list's rows must take that way.
TEST(PlainRun, RunsPutTogetherFromPiecesMeasureAndDrawAsALayout) {
  const std::vector<std::string> texts = {
      "Item 00001",
      "Item 32767",
      "AV7",
      "7AV",
      "To 1",
      "T1o",
      "fi1",
      "1fi",
      "f1i",
      "office 2024",
      "  12  ",
      "0",
      "1 2 3",
      "A1V2T3o4",
      "Wa 7 Yo",
      "L'1 Été 9",
      "Ærø 1 Œuvre 2",
      "x1 y2",
      "-1.5% (3) [4] {5}",
      "11111111111",
      "Ǆ 1 ǆ",
      "fl1fl ffi2ffl",
      "r1, y2. v3; w4: k5",
      "VA 10 LT 99 P.0 F,1",
  };
  for (const FontSpec& font : TextFonts()) {
    // Enough runs of the font shaped whole for its tables to be read.
    for (int i = 0; i < 80; ++i) TextLayout(font, "warm " + std::to_string(i));
    for (const std::string& text : texts) {
      SCOPED_TRACE(font.Name + " " + std::to_string(font.Size) + (font.Bold ? " bold" : "") +
                   (font.Italic ? " italic" : "") + ": \"" + text + "\"");
      ExpectSameAsLayout(font, text);
    }
  }
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const std::uint64_t before = TextsShapedInPieces();
  for (int i = 0; i < 100; ++i) TextLayout(usual, "Item " + std::to_string(10000 + i));
  EXPECT_EQ(TextsShapedInPieces(), before + 100);
  const std::uint64_t letters_only = TextsShapedInPieces();
  TextLayout(usual, "AVATAR office");  // nothing in it is shaped alone
  EXPECT_EQ(TextsShapedInPieces(), letters_only);
}

// Each row a text's box reaches, laid out either way, is one that the rows told without a layout
// say it may reach: for every plain character alone, ligatures and kerning pairs, the tallest
// accented letters, and the mixed texts, in every font and size, printed at whole and fractional
// heights. A row that cannot be told stays one it may reach.
TEST(PlainRun, TheRowsToldWithoutALayoutHoldEveryRowItsInkReaches) {
  std::vector<std::string> texts = Texts();
  for (gunichar c = 0x20; c < 0x250; ++c) {
    char bytes[6];
    texts.emplace_back(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  }
  for (const char* more : {"ffi ffl fj ij IJ st ct Th", "\u01fa\u01fb\u01d7\u01db g\u0122j\u0237",
                           "Wj Yg _| (\u00c5) [\u0162]", "Item 00001 \u01fa"}) {
    texts.emplace_back(more);
  }
  int told = 0;
  for (const FontSpec& font : TextFonts()) {
    for (const std::string& text : texts) {
      for (const TextPath path : {TextPath::kAny, TextPath::kLayoutOnly}) {
        const TextLayout layout(font, text, path);
        for (const double y : {40.0, 40.5, 40.25}) {
          const PixelRect box = TextBoxAt(layout, 3, y);
          for (std::int64_t row = box.y0 - 4; row < box.y1 + 4; ++row) {
            const PixelRect clip{0, row, 4000, row + 1};
            const bool reaches = box.Meets(clip);
            const bool may = MayReachRows(font, text, y, clip);
            told += !may;
            EXPECT_TRUE(may || !reaches)
                << font.Name << " " << font.Size << (font.Bold ? " bold" : "")
                << (font.Italic ? " italic" : "") << ": \"" << text << "\" at " << y << ", row "
                << row;
          }
        }
      }
    }
  }
  EXPECT_GT(told, 0);
}

// The rows told without a layout follow the text's own letters: a row of plain letters and digits
// passes the rows just above and below its line by, while a capital with two accents reaches the
// row above, and a text on no plain run may reach any row until it is kept laid out, when its own
// box tells. (The texts are this test's own, so that no other test has them kept.)
TEST(PlainRun, TheRowsToldWithoutALayoutFollowTheTextsOwnLetters) {
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const double height = TextLayout(usual, "Rows").LogicalHeight();
  const PixelRect above{0, 0, 300, 100}, below{0, 100 + std::int64_t(std::ceil(height)), 300, 300};
  // Until the font has been asked enough, every text may reach any row.
  for (std::uint32_t i = 0; i < kAskedBeforeRows; ++i) MayReachRows(usual, "Rows", 100, below);
  struct Case {
    std::string text;
    bool reaches_above, reaches_below;
  };
  const Case cases[] = {
      {"Rows 00001", false, false}, {"Mg jy, 42?", false, false}, {"Rows \u01fa", true, false},
      {"rows\nbelow", true, true},  {"o\u0301", true, true},      {"\u0414\u0430", true, true},
      {"    ", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayReachRows(usual, c.text, 100, above), c.reaches_above) << c.text;
    EXPECT_EQ(MayReachRows(usual, c.text, 100, below), c.reaches_below) << c.text;
  }
  // Kept laid out, a text of two lines is told by its box, which reaches neither.
  SharedLayout(usual, "rows\nbelow");
  EXPECT_FALSE(MayReachRows(usual, "rows\nbelow", 100, above));
  EXPECT_TRUE(MayReachRows(usual, "rows\nbelow", double(below.y0) - 1.5 * height, below));
}

// The cache keeps the layouts used most recently: one used again is the same layout, made once;
// when the cache is full a new text takes the place of the one used least recently, and that one
// is laid out afresh, measuring as it did. The font is part of what a layout is kept by.
TEST(SharedLayout, KeepsTheMostRecentlyUsedAndLaysOutAgainTheOneItForgot) {
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const auto text = [](std::size_t i) { return "kept " + std::to_string(i); };
  const auto first = SharedLayout(usual, "kept first");
  for (std::size_t i = 1; i < kKeptLayouts; ++i) SharedLayout(usual, text(i));

  const std::uint64_t made = LayoutsMade();
  EXPECT_EQ(SharedLayout(usual, "kept first"), first);  // now the most recently used
  SharedLayout(usual, text(kKeptLayouts));              // takes the place of text(1)
  EXPECT_EQ(SharedLayout(usual, "kept first"), first);
  EXPECT_EQ(SharedLayout(usual, text(2)), SharedLayout(usual, text(2)));
  EXPECT_EQ(LayoutsMade(), made + 1);

  const auto again = SharedLayout(usual, text(1));
  EXPECT_EQ(LayoutsMade(), made + 2);
  EXPECT_EQ(again->Logical().x1, TextLayout(usual, text(1)).Logical().x1);
  const FontSpec larger{.Name = "DejaVu Sans", .Size = 16};
  EXPECT_NE(SharedLayout(larger, "kept first"), first);
  EXPECT_GT(SharedLayout(larger, "kept first")->Logical().x1, first->Logical().x1);
}

TEST(TextLayout, ATextTooWideForPangoStillMeasures) {
  // 1,400 letters at the largest drawn size are wider than Pango's extents can count.
  const FontSpec huge{.Name = "DejaVu Sans", .Size = kLargestDrawnSize};
  const TextLayout layout(huge, std::string(1400, 'x'));
  for (const TextBox box : {layout.Ink(), layout.Logical()}) {
    EXPECT_TRUE(std::isfinite(box.x0) && std::isfinite(box.x1));
    EXPECT_TRUE(std::isfinite(box.y0) && std::isfinite(box.y1));
  }
  EXPECT_GT(layout.LogicalHeight(), 0);
}

// The host holds fonts up to the bound; a font it holds already changes nothing there, and the
// first new one past the bound empties the font map's caches, so it is the only one held.
TEST(TextLayout, FontsAreHeldUpToTheBoundAndTheNextNewOneStartsAfresh) {
  double size = 3.0;
  const auto ask_new_font = [&size] {
    size += 0.125;
    SharedLayout(FontSpec{.Name = "DejaVu Serif", .Size = size}, "M")->Ink();
  };
  for (std::size_t i = 0; i <= kMostHeldFonts && FontsHeld() < kMostHeldFonts; ++i) {
    ask_new_font();
  }
  ASSERT_EQ(FontsHeld(), kMostHeldFonts);
  SharedLayout(FontSpec{.Name = "DejaVu Serif", .Size = size}, "held already")->Ink();
  EXPECT_EQ(FontsHeld(), kMostHeldFonts);
  ask_new_font();
  EXPECT_EQ(FontsHeld(), 1u);
}

TEST(TextLayout, TheHostHoldsABoundedNumberOfFontsAndKeptLayoutsStayWhole) {
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const TextLayout kept(usual, "Mg");
  const TextBox logical = kept.Logical();
  const TextBox ink = kept.Ink();

  // Three times as many sizes as the host holds fonts, each one new.
  std::size_t most = 0;
  for (std::size_t i = 0; i < 3 * kMostHeldFonts; ++i) {
    const FontSpec size{.Name = "DejaVu Sans", .Size = 9 + 0.25 * double(i)};
    SharedLayout(size, "Mxy")->Ink();
    most = std::max(most, FontsHeld());
  }
  EXPECT_LE(most, kMostHeldFonts);
  EXPECT_GE(most, kMostHeldFonts / 2) << "the fonts asked for are counted";

  // A layout made before the fonts were forgotten still measures and draws as it did, and a new
  // one measures the same.
  EXPECT_EQ(kept.Logical().x1, logical.x1);
  EXPECT_EQ(kept.Ink().y1, ink.y1);
  EXPECT_EQ(TextLayout(usual, "Mg").Ink().x1, ink.x1);
  EXPECT_TRUE(DrawnBytes(kept, 0, 0) ==
              DrawnBytes(TextLayout(usual, "Mg", TextPath::kLayoutOnly), 0, 0));
  ExpectSameAsLayout(usual, "Mg");
}

}  // namespace
}  // namespace clb::raster
