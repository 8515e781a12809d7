// A drawing in memory reads back from the canvas only the box of its texts (its fills it puts in
// the memory itself), so a glyph's edge inked outside that box would be lost. Each strip here is
// drawn twice on the same kind of canvas, once in memory and once on a kept raster whose every
// pixel is read, and the two must agree to the last bit: slanted faces, lines under and through
// the text, a text over a fill and a second clip, several lines, and a device scale. A text drawn
// on one colour is kept, and drawn again (as a row is at every frame that shows it) it is copied
// into the memory without the canvas; those pixels too must be the canvas's.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clb/hosts/web/canvas_drawing.h"

namespace {

using clb::Rgb;
using clb::raster::Drawing;
using clb::raster::FontSpec;
using clb::raster::PixelRect;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kNavy{0, 0, 128}, kYellow{255, 255, 0};

std::vector<std::uint32_t> InMemory(const PixelRect& area, int scale,
                                    const std::function<void(Drawing&)>& draw) {
  const std::size_t width = std::size_t(area.x1 - area.x0) * std::size_t(scale);
  std::vector<std::uint32_t> pixels(width * std::size_t(area.y1 - area.y0) * std::size_t(scale));
  draw(*clb::web::CanvasBackEnd::Instance().DrawInto(pixels.data(), width, area, scale));
  return pixels;
}

std::vector<std::uint32_t> WholeRaster(const PixelRect& area, int scale,
                                       const std::function<void(Drawing&)>& draw) {
  const auto raster = clb::web::CanvasBackEnd::Instance().MakeRaster(area, scale);
  draw(*raster->Draw());
  return raster->Pixels();
}

FontSpec Font(const char* name, double size) {
  FontSpec font;
  font.Name = name;
  font.Size = size;
  return font;
}

TEST(TextInMemory, EqualsTheWholeCanvasReadBack) {
  FontSpec bold = Font("DejaVu Sans", 10), oblique = Font("DejaVu Serif", 14),
           lined = Font("DejaVu Sans", 9);
  bold.Bold = true;
  oblique.Italic = true;
  lined.Underline = lined.Strikethrough = true;
  struct Case {
    const char* name;
    FontSpec font;
    std::string text;
    double x, y;
    int scale;
    bool second_clip;  // a clip that cuts the text in two
  };
  const std::vector<Case> cases = {
      {"plain", Font("DejaVu Sans", 8), "Quixotic jumps", 2, 1, 1, false},
      {"bold at a fraction", bold, "WAVE fjord", 1.5, 0.25, 1, false},
      {"slanted", oblique, "fly jig off", 0, 0, 1, false},
      {"underline and strikethrough", lined, "gyp Tg", 3, 2, 1, false},
      {"several lines", Font("DejaVu Sans", 8), "first\nsecond gy", 2, 0, 1, false},
      {"cut by a clip", oblique, "fly jig off", 0, 0, 1, true},
      {"at a device scale", oblique, "Apples & Tg", 1, 1, 2, false},
  };
  // Step: a background, a highlight under part of the text, then the text at its place.
  const PixelRect area{10, 20, 130, 56};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](Drawing& d) {
      d.Replace(area, kWhite);
      d.Fill({20, 24, 70, 40}, kNavy);
      if (c.second_clip) d.PushClip({10, 20, 45, 56});
      d.Text(c.font, c.text, kBlack, double(area.x0) + c.x, double(area.y0) + c.y, area);
      if (c.second_clip) d.PopClip();
      d.Fill({100, 50, 130, 56}, kYellow);
    };
    const std::vector<std::uint32_t> memory = InMemory(area, c.scale, draw);
    EXPECT_EQ(memory, WholeRaster(area, c.scale, draw));
  }
}

double PixelsRead() {
  return EM_ASM_DOUBLE({ return Module.clbPixelsRead(); });
}

TEST(TextInMemory, DrawnAgainOnOneColourIsCopiedWithTheCanvasPixels) {
  FontSpec oblique = Font("DejaVu Serif", 14), lined = Font("DejaVu Sans", 9);
  oblique.Italic = true;
  lined.Underline = lined.Strikethrough = true;
  struct Case {
    const char* name;
    FontSpec font;
    std::string text;
    double x, y;  // from the strip's corner
    int scale;
    bool text_over;  // another text drawn over the kept one
    Rgb back = kNavy, ink = kWhite;
  };
  const std::vector<Case> cases = {
      {"plain", Font("DejaVu Sans", 8), "Item 1234", 2, 1, 1, false},
      {"the same in other colours", Font("DejaVu Sans", 8), "Item 1234", 2, 1, 1, false, kWhite,
       kBlack},
      {"slanted at a fraction", oblique, "fly jig off", 1.5, 0.25, 1, false},
      {"underline and strikethrough", lined, "gyp Tg", 3, 2, 1, false},
      {"at a device scale", oblique, "Apples", 3, 1, 2, false},
      {"with a text over it", Font("DejaVu Sans", 8), "Item 1234", 2, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Step: the row drawn once (the canvas draws it), then as a row further down and further
    // right (copied), each compared with the canvas read back whole.
    for (const PixelRect area : {PixelRect{0, 0, 120, 30}, PixelRect{5, 37, 125, 67}}) {
      const auto draw = [&](Drawing& d) {
        d.Replace(area, c.back);
        d.Text(c.font, c.text, c.ink, double(area.x0) + c.x, double(area.y0) + c.y, area);
        if (c.text_over) {
          d.Text(c.font, "over", kYellow, double(area.x0) + c.x + 9, double(area.y0) + c.y, area);
        }
      };
      const double read_before = PixelsRead();
      const std::vector<std::uint32_t> memory = InMemory(area, c.scale, draw);
      const bool copied = PixelsRead() == read_before;
      EXPECT_EQ(copied, area.y0 > 0 && !c.text_over);
      EXPECT_EQ(memory, WholeRaster(area, c.scale, draw));
    }
  }
}

}  // namespace
