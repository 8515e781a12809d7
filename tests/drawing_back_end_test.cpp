// The drawing primitives a back end gives the canvas record, pixel for pixel: fills, clips,
// pictures at their own size and in tiles, rasters drawn into rasters. The expected pixels are
// worked out here from the native back end's rules, and the same cases run on every back end (the
// native one here, the canvas 2D one in the browser tests), so that all give the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/picture_stretch.h"
#include "clb/hosts/raster/raster_picture.h"
#include "tests/drawing_cases.h"
#include "tests/web/fixtures/decoded_pixels.h"

namespace clb::drawing_test {
namespace {

using web_test::kFixtureSide;
using web_test::kTranslucentPng;

using raster::PictureArea;
using raster::PixelRect;
using raster::RasterPicture;
using raster::RasterPictureRef;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;

// A picture of the pixels; `width` of them a row.
RasterPictureRef PictureOf(std::span<const std::uint32_t> pixels, int width) {
  return RasterPicture::FromPixels(width, int(pixels.size()) / width,
                                   {pixels.begin(), pixels.end()});
}

// A picture placed at its own size with its top-left corner at (x, y).
PictureArea AtOwnSize(const Picture& picture, double x, double y) {
  return {x, y, double(picture.Width()), double(picture.Height()),
          0, 0, double(picture.Width()), double(picture.Height())};
}

// Draws on a new raster of `area`, `scale` device pixels a side per pixel, and reads it back.
std::vector<std::uint32_t> Drawn(const PixelRect& area,
                                 const std::function<void(raster::Drawing&)>& draw, int scale = 1) {
  auto raster = BackEndUnderTest().MakeRaster(area, scale);
  draw(*raster->Draw());
  return raster->Pixels();
}

// A small scene and its pixels as a grid: '.' transparent, 'r' red, 'b' blue.
struct Scene {
  const char* name;
  std::function<void(raster::Drawing&)> draw;
  std::vector<std::string> expected;
};

std::vector<std::string> AsGrid(const std::vector<std::uint32_t>& pixels, int width) {
  std::vector<std::string> grid;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % std::size_t(width) == 0) grid.emplace_back();
    const std::uint32_t p = pixels[i];
    grid.back() += p == 0 ? '.' : p == kOpaqueRed ? 'r' : p == kOpaqueBlue ? 'b' : '?';
  }
  return grid;
}

// The raster covers canvas pixels (10, 20) to (16, 24), so every scene is drawn off the origin.
TEST(DrawingBackEnd, FillsReplacesAndClipsLandOnWholePixels) {
  const PixelRect area{10, 20, 16, 24};
  const std::vector<Scene> scenes = {
      {"fill reaching past the raster",
       [](raster::Drawing& d) {
         d.Fill({8, 21, 12, 30}, kRed);
       },
       {"......", "rr....", "rr....", "rr...."}},
      {"replace keeps to its rectangle",
       [](raster::Drawing& d) {
         d.Fill({10, 20, 16, 24}, kRed);
         d.PushClip({10, 20, 16, 24});
         d.Replace({11, 21, 13, 23}, kBlue);
         d.PopClip();
       },
       {"rrrrrr", "rbbrrr", "rbbrrr", "rrrrrr"}},
      {"clips nest and pop",
       [](raster::Drawing& d) {
         d.PushClip({10, 20, 14, 24});
         d.PushClip({12, 21, 20, 30});
         d.Fill({0, 0, 100, 100}, kRed);
         d.PopClip();
         d.Fill({10, 20, 11, 21}, kBlue);
         d.PopClip();
         d.Fill({15, 23, 16, 24}, kBlue);
       },
       {"b.....", "..rr..", "..rr..", "..rr.b"}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    EXPECT_EQ(AsGrid(Drawn(area, scene.draw), 6), scene.expected);
  }
}

// A picture keeps to every clip still pushed: the inner one while it is there, the outer one
// once the inner one is popped, and none once both are.
TEST(DrawingBackEnd, PicturesKeepToTheClipsStillPushed) {
  const std::vector<std::uint32_t> blue(64, kOpaqueBlue);
  const RasterPictureRef big = PictureOf(blue, 8), dot = PictureOf({blue.data(), 1}, 1);
  const PixelRect area{10, 20, 16, 24};
  const auto draw = [&](raster::Drawing& d) {
    d.PushClip({10, 20, 14, 24});
    d.Fill({0, 0, 100, 100}, kRed);
    d.PushClip({12, 21, 20, 30});
    d.PaintPicture(*big, AtOwnSize(*big, 10, 20), area);
    d.PopClip();
    d.PaintPicture(*dot, AtOwnSize(*dot, 15, 20), area);
    d.PaintPicture(*dot, AtOwnSize(*dot, 10, 20), area);
    d.PopClip();
    d.PaintPicture(*dot, AtOwnSize(*dot, 15, 23), area);
  };
  EXPECT_EQ(AsGrid(Drawn(area, draw), 6),
            (std::vector<std::string>{"brrr..", "rrbb..", "rrbb..", "rrbb.b"}));
}

// Painted onto transparency, a picture at its own size leaves its own premultiplied pixels, for
// every alpha: the canvas's upload and read-back round each one back to itself.
TEST(DrawingBackEnd, APictureAtItsOwnSizeKeepsEveryPremultipliedPixel) {
  const RasterPictureRef picture = EveryPremultipliedGrey();
  const std::vector<std::uint32_t> pixels = Drawn({3, 7, 259, 263}, [&](raster::Drawing& d) {
    d.PaintPicture(*picture, AtOwnSize(*picture, 3, 7), {0, 0, 1000, 1000});
  });
  ASSERT_EQ(pixels.size(), picture->Pixels().size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != picture->Pixels()[i];
  EXPECT_EQ(differing, 0u);
}

// Cairo's OVER on 8-bit channels: dst = src + dst * (255 - src alpha) / 255, rounded as pixman
// rounds (t = x * y + 128, (t + (t >> 8)) >> 8).
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t inverse = 255 - (src >> 24);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t t = ((dst >> shift) & 0xFF) * inverse + 0x80;
    const std::uint32_t channel = ((src >> shift) & 0xFF) + ((t + (t >> 8)) >> 8);
    out |= std::min<std::uint32_t>(channel, 255) << shift;
  }
  return out;
}

// Tiles of a semi-transparent picture over a red ground, clipped: each pixel is the tile's pixel
// over red where the clip lets it through, red elsewhere.
TEST(DrawingBackEnd, TilesCompositeOverWhatIsThereWithinTheClip) {
  const RasterPictureRef tile = PictureOf(kTranslucentPng, kFixtureSide);
  const PixelRect area{0, 0, 40, 20}, clip{2, 1, 37, 19};
  const std::vector<std::uint32_t> pixels = Drawn(area, [&](raster::Drawing& d) {
    d.Fill(area, kRed);
    for (int y = -4; y < 20; y += kFixtureSide) {
      for (int x = -4; x < 40; x += kFixtureSide) {
        d.PaintPicture(*tile, AtOwnSize(*tile, x, y), clip);
      }
    }
  });
  std::size_t differing = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
      const std::uint32_t expected =
          inside ? Over(tile->PixelAt((x + 4) % kFixtureSide, (y + 4) % kFixtureSide), kOpaqueRed)
                 : kOpaqueRed;
      differing += pixels[std::size_t(y) * 40 + std::size_t(x)] != expected;
    }
  }
  EXPECT_EQ(differing, 0u);
}

// A rectangle of copies drawn at once gives the pixels of the copies drawn one by one: over red and
// over transparency, within a clip pushed as the record pushes it and a narrower one given with
// the call, for tiles that do not divide the rectangle, copies cut by the clip on every side, a
// band at the end of the 16-bit tiling, and device scales 1 to 3.
TEST(DrawingBackEnd, TilesDrawnAtOnceEqualTheCopiesOneByOne) {
  const RasterPictureRef translucent = PictureOf(kTranslucentPng, kFixtureSide);
  std::vector<std::uint32_t> stripes;
  for (std::uint32_t i = 0; i < 35; ++i) stripes.push_back(0xFF000000u | i * 0x070503u);
  const RasterPictureRef opaque = PictureOf(stripes, 7);  // 7 x 5
  const RasterPictureRef dot = PictureOf(std::vector<std::uint32_t>{0x80402010u}, 1);
  const RasterPictureRef tall = PictureOf(std::vector<std::uint32_t>(3 * 40, 0xC000C000u), 3);
  struct Case {
    const char* name;
    RasterPictureRef tile;
    PixelRect area, copies, clip;
  };
  const std::vector<Case> cases = {
      {"translucent, cut on every side",
       translucent,
       {0, 0, 40, 30},
       {-4, -9, 44, 39},
       {2, 1, 37, 29}},
      {"opaque, not dividing the area", opaque, {3, 2, 40, 31}, {5, 4, 40, 29}, {0, 0, 99, 99}},
      {"one pixel", dot, {0, 0, 9, 7}, {1, 1, 8, 6}, {2, 0, 9, 5}},
      {"taller than the area", tall, {10, 20, 30, 35}, {9, 0, 30, 80}, {11, 21, 29, 34}},
      {"copies missing the clip", opaque, {0, 0, 20, 20}, {0, 0, 14, 10}, {0, 12, 20, 20}},
      {"band at the 16-bit end",
       translucent,
       {0, 32752, 40, 32790},
       {0, 0, 48, 32768},
       {0, 32759, 37, 32790}},
  };
  const PixelRect pushed{1, -100, 36, 40000};
  for (const Case& c : cases) {
    for (const int scale : {1, 2, 3}) {
      for (const bool on_red : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale) +
                     (on_red ? " over red" : " over transparency"));
        const auto draw = [&](bool at_once) {
          return Drawn(
              c.area,
              [&](raster::Drawing& d) {
                if (on_red) d.Fill(c.area, kRed);
                d.PushClip(pushed);
                if (at_once) {
                  d.PaintTiles(*c.tile, c.copies, c.clip);
                } else {
                  raster::PaintTilesOneByOne(d, *c.tile, c.copies, c.clip);
                }
                d.PopClip();
              },
              scale);
        };
        const std::vector<std::uint32_t> one_by_one = draw(false);
        const std::vector<std::uint32_t> at_once = draw(true);
        ASSERT_EQ(at_once.size(), one_by_one.size());
        const std::uint32_t ground = on_red ? kOpaqueRed : 0;
        std::size_t differing = 0, tiled = 0;
        for (std::size_t i = 0; i < at_once.size(); ++i) {
          differing += at_once[i] != one_by_one[i];
          tiled += one_by_one[i] != ground;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(tiled > 0, c.copies.Meets(c.clip)) << "the copies show where they meet the clip";
      }
    }
  }
}

// A part of a picture (source offset (5, 3), 4 x 2 pixels) lands where its area says, and
// nothing of the rest of the picture shows.
TEST(DrawingBackEnd, APartOfAPictureShowsOnlyThatPart) {
  const RasterPictureRef picture = PictureOf(kTranslucentPng, kFixtureSide);
  const std::vector<std::uint32_t> pixels = Drawn({0, 0, 8, 6}, [&](raster::Drawing& d) {
    d.PaintPicture(*picture, {2, 1, 4, 2, 5, 3, 4, 2}, {0, 0, 8, 6});
  });
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
      EXPECT_EQ(pixels[std::size_t(y) * 8 + std::size_t(x)],
                inside ? picture->PixelAt(x + 3, y + 2) : 0u)
          << x << ", " << y;
    }
  }
}

// One raster drawn into another: over what is there, or taking its pixels as they are.
TEST(DrawingBackEnd, RastersComposeOverOrReplace) {
  const RasterPictureRef picture = PictureOf(kTranslucentPng, kFixtureSide);
  auto inner = BackEndUnderTest().MakeRaster({4, 4, 20, 20});
  inner->Draw()->PaintPicture(*picture, AtOwnSize(*picture, 4, 4), {0, 0, 100, 100});
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "over");
    const std::vector<std::uint32_t> pixels = Drawn({0, 0, 24, 24}, [&](raster::Drawing& d) {
      d.Fill({0, 0, 24, 24}, kRed);
      d.PushClip({4, 4, 20, 20});
      d.Raster(*inner, replace);
      d.PopClip();
    });
    std::size_t differing = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        std::uint32_t expected = kOpaqueRed;
        if (x >= 4 && x < 20 && y >= 4 && y < 20) {
          const std::uint32_t p = picture->PixelAt(x - 4, y - 4);
          expected = replace ? p : Over(p, kOpaqueRed);
        }
        differing += pixels[std::size_t(y) * 24 + std::size_t(x)] != expected;
      }
    }
    EXPECT_EQ(differing, 0u);
  }
}

// A stretched picture (or one at a device scale) lands with the host's stretcher's pixels over
// what is there, on a raster off the canvas's origin: shrunk and grown, with fractional edges,
// cut by the clip, at device scale 2, and so large that it is drawn straight onto the raster,
// where the raster's place on the canvas decides the samples. That one is drawn onto
// transparency: cairo's OVER straight from the filter rounds a shade differently over colour.
TEST(DrawingBackEnd, AStretchedPictureLandsWithTheStretchersPixelsOverWhatIsThere) {
  const RasterPictureRef picture = PictureOf(kTranslucentPng, kFixtureSide);
  struct Case {
    const char* name;
    int scale;
    PixelRect area;
    PictureArea placed;
    PixelRect clip;
    bool apart;   // scaled into a surface of its own first
    bool on_red;  // drawn over red, else over transparency
  };
  const PixelRect all{0, 0, 10000, 10000};
  const std::vector<Case> cases = {
      {"shrunk", 1, {10, 20, 30, 36}, {12, 21, 11, 11, 0, 0, 16, 16}, all, true, true},
      {"grown", 1, {10, 20, 40, 50}, {11.5, 20.25, 25.5, 27.75, 0, 0, 16, 16}, all, true, true},
      {"clipped part",
       1,
       {10, 20, 40, 50},
       {10, 20, 29, 29, 3, 2, 10, 12},
       {14, 23, 33, 41},
       true,
       true},
      {"own size at 2", 2, {5, 5, 25, 25}, {6, 7, 16, 16, 0, 0, 16, 16}, all, true, true},
      {"grown at 2",
       2,
       {5, 5, 25, 25},
       {5.5, 6, 17, 15.5, 0, 0, 16, 16},
       {7, 5, 22, 25},
       true,
       true},
      {"straight",
       1,
       {301, 377, 331, 397},
       {-100.25, -50, 3000, 2000, 0, 0, 16, 16},
       {303, 379, 329, 395},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raster::VisiblePart part;
    ASSERT_TRUE(raster::FindVisiblePart(*picture, c.placed, part));
    EXPECT_EQ(raster::ScaledApart(part, c.scale), c.apart);
    const std::vector<std::uint32_t> pixels = Drawn(
        c.area,
        [&](raster::Drawing& d) {
          if (c.on_red) d.Fill(c.area, kRed);
          d.PaintPicture(*picture, c.placed, c.clip);
        },
        c.scale);
    raster::StretchedPicture out;
    ASSERT_TRUE(
        raster::StretchPicture(*picture, c.placed, c.scale, c.clip, out, {c.area.x0, c.area.y0}));
    const std::int64_t width = (c.area.x1 - c.area.x0) * c.scale;
    const std::int64_t left = (out.landing.x0 - c.area.x0) * c.scale;
    const std::int64_t top = (out.landing.y0 - c.area.y0) * c.scale;
    const std::uint32_t ground = c.on_red ? kOpaqueRed : 0;
    std::size_t differing = 0, stretched = 0;
    for (std::int64_t y = 0; y * width < std::int64_t(pixels.size()); ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        const std::int64_t sx = x - left, sy = y - top;
        std::uint32_t expected = ground;
        if (sx >= 0 && sy >= 0 && sx < out.Width() && sy < out.Height()) {
          expected = Over(out.pixels[std::size_t(sy * out.Width() + sx)], ground);
          stretched += expected != ground;
        }
        differing += pixels[std::size_t(y * width + x)] != expected;
      }
    }
    EXPECT_GT(stretched, 0u) << "the picture shows";
    EXPECT_EQ(differing, 0u);
  }
}

// A drawing made straight in the caller's memory gives the pixels a raster of the part gives, at
// its place within wider rows, and leaves the memory round it as it was.
TEST(DrawingBackEnd, ADrawingInMemoryEqualsARasterAndStaysInItsPart) {
  const RasterPictureRef picture = PictureOf(kTranslucentPng, kFixtureSide);
  const RasterPictureRef opaque =
      PictureOf(std::vector<std::uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                           0xFFD0E0F0, 0xFF123456},
                3);
  const PixelRect area{3, 5, 15, 13};
  const auto draw = [&](raster::Drawing& d) {
    d.Replace(area, kBlue);
    d.PaintPicture(*picture, AtOwnSize(*picture, 4.5, 6), area);
    d.Fill({10, 0, 40, 9}, kRed);
    // Tiles reaching past the part on every side.
    d.PaintTiles(*opaque, {-1, 3, 8, 15}, {0, 0, 40, 40});
    d.PaintTiles(*picture, {1, 11, 33, 27}, {0, 0, 40, 40});
  };
  constexpr std::uint32_t kUntouched = 0x12345678;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    auto raster = BackEndUnderTest().MakeRaster(area, scale);
    draw(*raster->Draw());
    const std::vector<std::uint32_t> expected = raster->Pixels();
    // The part's device pixels sit at (2, 1) in rows of 40.
    const std::size_t width = std::size_t(area.x1 - area.x0) * std::size_t(scale);
    const std::size_t height = std::size_t(area.y1 - area.y0) * std::size_t(scale);
    constexpr std::size_t kStride = 40, kLeft = 2, kTop = 1;
    std::vector<std::uint32_t> memory(kStride * (height + 2), kUntouched);
    draw(
        *BackEndUnderTest().DrawInto(memory.data() + kTop * kStride + kLeft, kStride, area, scale));
    std::size_t differing = 0, touched = 0;
    for (std::size_t y = 0; y < height + 2; ++y) {
      for (std::size_t x = 0; x < kStride; ++x) {
        const std::uint32_t pixel = memory[y * kStride + x];
        const bool inside = y >= kTop && y < kTop + height && x >= kLeft && x < kLeft + width;
        if (inside) {
          differing += pixel != expected[(y - kTop) * width + (x - kLeft)];
        } else {
          touched += pixel != kUntouched;
        }
      }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(touched, 0u);
  }
}

}  // namespace
}  // namespace clb::drawing_test
