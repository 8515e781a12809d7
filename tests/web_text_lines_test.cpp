// The web host's lines of text: where it breaks a text, how it stacks the lines and gathers their
// ink from each line's own measure, held to the built-in host's layout of the whole text (each
// line measured alone by the built-in host stands in for the browser's measure).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clb/hosts/raster/text.h"
#include "clb/hosts/web/font_faces.h"
#include "clb/hosts/web/text_lines.h"

namespace clb::web {
namespace {

LineMeasure MeasureAlone(const raster::FontSpec& font, std::string_view text, int ascent) {
  const raster::TextLayout layout(font, std::string(text), raster::TextPath::kLayoutOnly);
  const raster::TextBox ink = layout.Ink();
  return LineMeasure{layout.Logical().x1, -ink.x0, ink.x1, ascent - ink.y0, ink.y1 - ascent};
}

TEST(WebTextLines, LinesStackAndGatherInkAsTheBuiltInHostLaysThemOut) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
  const FaceMetrics face =
      ReadFaceMetrics(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
  struct Case {
    const char* text;
    std::size_t lines;
  };
  const Case cases[] = {
      {"", 1},
      {"Wg", 1},
      {"a\n", 2},
      {"\n", 2},
      {"a\rb", 2},
      {"a\r\n\nb", 3},
      {"a\n\rb", 3},
      {"a\xE2\x80\xA8"
       "b",
       2},
      {"a\xE2\x80\xA9"
       "b",
       2},
      {"  \nWg\n \n\xC3\x85y", 4},
      {"\xC3\x85\n", 2},
  };
  for (const double size : {6.0, 8.0, 11.5, 24.0}) {
    const raster::FontSpec font{.Name = "DejaVu Serif", .Size = size};
    const LineMetrics line = LineMetricsAt(face, size);
    for (const Case& c : cases) {
      const std::vector<std::string_view> lines = SplitLines(c.text);
      ASSERT_EQ(lines.size(), c.lines) << c.text;
      std::vector<LineMeasure> measures;
      for (const std::string_view text : lines)
        measures.push_back(MeasureAlone(font, text, line.ascent));
      const TextExtents got = StackLines(line, measures);
      const raster::TextLayout want(font, c.text, raster::TextPath::kLayoutOnly);
      const raster::TextBox ink = want.Ink(), logical = want.Logical();
      const std::string at = "\"" + std::string(c.text) + "\" at " + std::to_string(size);
      EXPECT_EQ(got.logical_height, want.LogicalHeight()) << at;
      EXPECT_EQ(got.logical.x1, logical.x1) << at;
      EXPECT_EQ(got.logical.y1, logical.y1) << at;
      EXPECT_EQ(got.ink.x0, ink.x0) << at;
      EXPECT_EQ(got.ink.y0, ink.y0) << at;
      EXPECT_EQ(got.ink.x1, ink.x1) << at;
      EXPECT_EQ(got.ink.y1, ink.y1) << at;
    }
  }
}

// Clusters go where the built-in host puts glyphs: the kerning with the next one counts, each
// advance is rounded halves up (a browser's rounding, which a negative half tells from rounding
// away from zero), and the ink gathers only inked clusters, each at its start.
TEST(WebTextLines, ClustersArePlacedAtWholePixelsAndTheirInkGathered) {
  struct Case {
    const char* what;
    std::vector<PieceMeasure> clusters;
    std::vector<double> pairs;
    std::vector<double> starts;
    LineMeasure line;
  };
  const Case cases[] = {
      {"empty", {}, {}, {}, {}},
      {"one alone", {{6.6, 0.5, 6, 7, 1}}, {}, {0}, {7, 0.5, 6, 7, 1}},
      {"kerned pair",
       {{7.4, 0, 7.4, 7, 0}, {7.4, 0, 7.4, 7, 0}},
       {13.5},
       {0, 6},
       {13, 0, 13.4, 7, 0}},
      {"half up, and a negative half to nothing",
       {{4.5, 0, 4, 5, 0}, {4.0, 0, 3, 5, 0}, {2.25, 0, 2, 5, 0}},
       {8.5, 1.75},
       {0, 5, 5},
       {7, 0, 8, 5, 0}},
      {"a space in between inks nothing",
       {{3, 0, 0, 0, 0}, {5, -1, 4, 6, 0}, {3, 0, 0, 0, 0}},
       {8, 8},
       {0, 3, 8},
       {11, -4, 7, 6, 0}},
      {"ink below only keeps its height", {{5, 0, 5, -2, 3}}, {}, {0}, {5, 0, 5, -2, 3}},
      {"no ink at all", {{3, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}, {6}, {0, 3}, {6, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PlacedLine placed = PlaceClusters(c.clusters, c.pairs);
    EXPECT_EQ(placed.starts, c.starts) << c.what;
    EXPECT_EQ(placed.measure.width, c.line.width) << c.what;
    EXPECT_EQ(placed.measure.ink_left, c.line.ink_left) << c.what;
    EXPECT_EQ(placed.measure.ink_right, c.line.ink_right) << c.what;
    EXPECT_EQ(placed.measure.ink_ascent, c.line.ink_ascent) << c.what;
    EXPECT_EQ(placed.measure.ink_descent, c.line.ink_descent) << c.what;
  }
}

// Other breaking controls are drawn, not broken at (the built-in host draws each as a box, in a
// fallback font with lines of its own height, which no browser font matches).
TEST(WebTextLines, OtherControlsBreakNoLine) {
  EXPECT_EQ(SplitLines("a\vb\x0C"
                       "c\xC2\x85"
                       "d\te")
                .size(),
            1u);
}

TEST(WebTextLines, WhatNoDrawerCanCarryBecomesTheReplacementCharacter) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"lone \xED\xA0\x80 surrogate", "lone \xEF\xBF\xBD surrogate"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"stray \x80!", "stray \xEF\xBF\xBD!"},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawableText(c.in), c.out);
}

}  // namespace
}  // namespace clb::web
