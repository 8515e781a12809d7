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
