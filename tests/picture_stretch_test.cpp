// The host's own picture stretcher against the cairo back end, pixel for pixel: each case draws
// one picture placement through cairo onto a transparent surface, and lays the stretcher's pixels
// onto another; the two must be equal everywhere, the pixels around the landing included.
#include "clb/hosts/raster/picture_stretch.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "clb/hosts/raster/cairo_drawing.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

// A w x h picture whose every pixel differs from its neighbours in every channel, with alpha
// varying over it (or opaque): any misplaced weight or rounding shows.
std::shared_ptr<RasterPicture> Varied(int w, int h, bool opaque) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = opaque ? 255 : std::uint32_t(40 + (x * 29 + y * 47) % 216);
      const std::uint32_t r = std::uint32_t((x * 37 + y * 11 + 5) % 256) * a / 255;
      const std::uint32_t g = std::uint32_t((y * 53 + x * 3 + 7) % 256) * a / 255;
      const std::uint32_t b = std::uint32_t(((x + y) * 19 + 90) % 256) * a / 255;
      pixels.push_back((a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return RasterPicture::FromPixels(w, h, std::move(pixels));
}

struct Case {
  const char* name;
  int w, h;  // the picture
  bool opaque;
  PictureArea area;
  int scale;
  PixelRect clip;
};

constexpr PixelRect kView{0, 0, 240, 120};
constexpr PixelRect kWindow{10, 20, 70, 60};
constexpr PixelRect kBand{0, 0, 240, 8};

// Destination (x1, y1, w1, h1) of the source part (x2, y2, w2, h2).
constexpr PictureArea Area(double x1, double y1, double w1, double h1, double x2, double y2,
                           double w2, double h2) {
  return PictureArea{x1, y1, w1, h1, x2, y2, w2, h2};
}

// Stretches and shrinks by various factors, on one axis or both, of parts of pictures, to
// fractional places, at device scales 1 to 3; placements that draw nothing compare with nothing.
const Case kCases[] = {
    {"Enlarge1_5", 16, 16, false, Area(3, 2, 24, 24, 0, 0, 16, 16), 1, kView},
    {"Enlarge2", 16, 16, false, Area(5, 4, 32, 32, 0, 0, 16, 16), 1, kView},
    {"Enlarge3_7", 16, 16, true, Area(1, 1, 59.2, 59.2, 0, 0, 16, 16), 1, kView},
    {"Reduce1_2", 24, 24, false, Area(2, 3, 20, 20, 0, 0, 24, 24), 1, kView},
    {"Reduce2", 32, 32, false, Area(2, 3, 16, 16, 0, 0, 32, 32), 1, kView},
    {"Reduce2OffPixel", 32, 32, false, Area(2.5, 3.25, 16, 16, 0, 0, 32, 32), 1, kView},
    {"Reduce5", 60, 40, false, Area(4, 4, 12, 8, 0, 0, 60, 40), 1, kView},
    {"Reduce1_4", 28, 28, false, Area(2, 3, 20, 20, 0, 0, 28, 28), 1, kView},
    {"Reduce17", 170, 68, true, Area(4, 4, 10, 4, 0, 0, 170, 68), 1, kView},
    {"Reduce100", 400, 300, false, Area(4.5, 4, 4, 3, 0, 0, 400, 300), 1, kView},
    {"Enlarge40", 6, 3, false, Area(-3, 1, 240, 120, 0, 0, 6, 3), 1, kView},
    {"TwiceWideHalfHigh", 16, 16, false, Area(3, 2, 32, 8, 0, 0, 16, 16), 1, kView},
    {"OwnSizeExact", 16, 16, false, Area(3, 2, 16, 16, 0, 0, 16, 16), 1, kView},
    {"OwnSizeExactOffPixel", 16, 16, false, Area(3.5, 2.25, 12, 13, 0.5, 0.25, 12, 13), 1, kView},
    {"OneAxisWider", 16, 16, false, Area(3, 3, 40, 16, 0, 0, 16, 16), 1, kView},
    {"OneAxisShorter", 16, 40, false, Area(3, 3, 16, 8, 0, 0, 16, 40), 1, kView},
    {"WiderAndShorter", 16, 40, false, Area(3, 3, 32, 10, 0, 0, 16, 40), 1, kView},
    {"SourcePart", 16, 16, false, Area(10, 10, 30, 21, 3, 5, 10, 7), 1, kView},
    {"SourcePartOffPicture", 16, 16, false, Area(10, 10, 40, 40, -4, -4, 20, 20), 1, kView},
    {"FractionalSourcePart", 16, 16, false, Area(7, 9, 25, 19, 2.5, 1.25, 9.5, 6.75), 1, kView},
    {"FractionalDestination", 16, 16, false, Area(3.3, 4.7, 23.9, 17.45, 0, 0, 16, 16), 1, kView},
    {"FractionalReduction", 40, 40, true, Area(0.6, 1.4, 13.3, 7.7, 0, 0, 40, 40), 1, kView},
    {"OwnSizeOffPixel", 16, 16, false, Area(3.5, 2.25, 16, 16, 0, 0, 16, 16), 1, kView},
    {"Clipped", 16, 16, false, Area(-7.5, 20.5, 90, 60, 0, 0, 16, 16), 1, {0, 30, 240, 47}},
    {"RowStrip", 16, 16, false, Area(0, 0, 230, 16, 0, 0, 16, 16), 1, kView},
    {"View", 16, 16, true, Area(0, 0, 230, 105, 0, 0, 16, 16), 1, kView},
    {"OneByN", 1, 9, false, Area(2, 2, 30, 27, 0, 0, 1, 9), 1, kView},
    {"NByOne", 9, 1, false, Area(2, 2, 27, 30, 0, 0, 9, 1), 1, kView},
    {"OneByNShrunk", 1, 40, false, Area(2, 2, 7, 10, 0, 0, 1, 40), 1, kView},
    {"OneByOne", 1, 1, false, Area(2.5, 2.5, 20, 10, 0, 0, 1, 1), 1, kView},
    {"FlippedAcross", 16, 16, false, Area(40, 2, -24, 24, 0, 0, 16, 16), 1, kView},
    {"FlippedSource", 16, 16, false, Area(2, 2, 24, 24, 0, 16, 16, -16), 1, kView},
    {"Scale2OwnSize", 16, 16, false, Area(3, 2, 16, 16, 0, 0, 16, 16), 2, kView},
    {"Scale2Enlarge", 16, 16, false, Area(3, 2, 37, 23, 0, 0, 16, 16), 2, kView},
    {"Scale2Reduce", 40, 40, false, Area(1.5, 2, 13, 9, 0, 0, 40, 40), 2, kView},
    {"Scale2Half", 32, 32, true, Area(2, 2, 16, 16, 0, 0, 32, 32), 2, kView},
    {"Scale3Enlarge", 16, 16, false, Area(2.25, 1, 25, 30, 1, 2, 14, 13), 3, kView},
    {"Scale3Reduce", 50, 30, true, Area(1, 1, 17, 11, 0, 0, 50, 30), 3, kView},
    {"Scale3OneByN", 1, 8, false, Area(1, 1, 5, 20, 0, 0, 1, 8), 3, kView},
    {"Scale5Reduce", 40, 30, false, Area(3.5, 1, 11, 7.5, 2, 0, 38, 30), 5, kView},
    {"Scale8Enlarge", 16, 16, false, Area(1.25, 2, 29, 13, 0, 0, 16, 16), 8, kView},
    // Past the area scaled apart: drawn straight onto the target.
    {"DirectPastTheLimit", 16, 16, false, Area(-100, -50, 3000, 2000, 0, 0, 16, 16), 1, kWindow},
    {"DirectReduced", 5000, 4, false, Area(0.5, -900, 2400, 2000, 0, 0, 5000, 4), 1, kBand},
};

// What cairo draws for the case on a transparent view-sized surface, as device pixels.
std::vector<std::uint32_t> ByCairo(const Case& c, const std::shared_ptr<RasterPicture>& picture,
                                   int width, int height, CanvasPoint origin = {}) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * c.scale, height * c.scale);
  cairo_surface_set_device_scale(surface, c.scale, c.scale);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -double(origin.x), -double(origin.y));
  PicturePlacement placement;
  static_cast<PictureArea&>(placement) = c.area;
  placement.picture = picture;
  DrawPicture(cr, placement, c.clip);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels(std::size_t(width) * c.scale * height * c.scale);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height * c.scale; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::copy(row, row + width * c.scale, pixels.begin() + std::size_t(y) * width * c.scale);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// The stretcher's pixels laid onto a transparent surface of the same size (OVER onto nothing is a
// copy); none for a placement it says draws nothing.
std::vector<std::uint32_t> ByStretcher(const Case& c, const RasterPicture& picture, int width,
                                       int height, CanvasPoint origin = {}) {
  std::vector<std::uint32_t> pixels(std::size_t(width) * c.scale * height * c.scale);
  StretchedPicture out;
  if (!StretchPicture(picture, c.area, c.scale, c.clip, out, origin)) return pixels;
  EXPECT_EQ(out.pixels.size(), std::size_t(out.Width() * out.Height()));
  for (std::int64_t y = 0; y < out.Height(); ++y) {
    for (std::int64_t x = 0; x < out.Width(); ++x) {
      const std::int64_t tx = (out.landing.x0 - origin.x) * c.scale + x;
      const std::int64_t ty = (out.landing.y0 - origin.y) * c.scale + y;
      if (tx < 0 || ty < 0 || tx >= width * c.scale || ty >= height * c.scale) {
        ADD_FAILURE() << "pixel " << x << ", " << y << " lands off the surface";
        continue;
      }
      pixels[std::size_t(ty) * width * c.scale + std::size_t(tx)] =
          out.pixels[std::size_t(y) * std::size_t(out.Width()) + std::size_t(x)];
    }
  }
  return pixels;
}

int ChannelStep(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  }
  return most;
}

// The number of device pixels where the two differ, with the first and the largest difference.
struct Difference {
  bool drawn = false;  // whether cairo drew anything
  int pixels = 0, largest = 0;
  std::string first;
};

Difference Compare(const Case& c, CanvasPoint origin = {}) {
  const auto picture = Varied(c.w, c.h, c.opaque);
  const int width = int(kView.x1), height = int(kView.y1);
  const auto expected = ByCairo(c, picture, width, height, origin);
  const auto got = ByStretcher(c, *picture, width, height, origin);
  Difference d;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    d.drawn = d.drawn || expected[i] != 0;
    if (expected[i] == got[i]) continue;
    if (d.pixels++ == 0) {
      const std::size_t row = std::size_t(width * c.scale);
      d.first = "first at device pixel " + std::to_string(i % row) + ", " + std::to_string(i / row);
    }
    d.largest = std::max(d.largest, ChannelStep(expected[i], got[i]));
  }
  return d;
}

class AgainstCairo : public testing::TestWithParam<Case> {};

TEST_P(AgainstCairo, GivesTheSamePixels) {
  const Difference d = Compare(GetParam());
  EXPECT_EQ(d.pixels, 0) << d.first << "; largest difference " << d.largest << " channel steps";
}

INSTANTIATE_TEST_SUITE_P(Placements, AgainstCairo, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace clb::raster

namespace clb::raster {
namespace {

// A landing too large to be scaled apart is drawn straight onto the target, so its pixels depend
// on where the target lies on the canvas (a strip of a tall list): the stretcher follows it there.
TEST(StretchDirectly, FollowsTheTargetsPlaceOnTheCanvas) {
  for (const CanvasPoint origin :
       {CanvasPoint{0, 0}, CanvasPoint{300, 400}, CanvasPoint{301, 377}}) {
    const Case c{"Direct",
                 16,
                 16,
                 false,
                 Area(-100.25, -50, 3000, 2000, 0, 0, 16, 16),
                 1,
                 {origin.x + 10, origin.y + 20, origin.x + 100, origin.y + 70}};
    const Difference d = Compare(c, origin);
    EXPECT_TRUE(d.drawn);
    EXPECT_EQ(d.pixels, 0) << "at " << origin.x << ", " << origin.y << ": " << d.first;
  }
}

// Placements drawn from a seed: stretches from 1/20 to 6 times on each axis, fractional places
// and source parts, parts off the picture, clips, and device scales 1 to 3.
TEST(StretchAgainstCairo, ManyPlacementsGiveTheSamePixels) {
  std::mt19937 random(17);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto quantized = [&](double lo, double hi) {  // often on whole or simple fractions
    const double v = uniform(lo, hi);
    switch (random() % 3) {
      case 0:
        return std::round(v);
      case 1:
        return std::round(v * 4) / 4;
      default:
        return v;
    }
  };
  int failed = 0, drawn = 0;
  for (int i = 0; i < 300; ++i) {
    Case c{"Seeded", 1 + int(random() % 40), 1 + int(random() % 40), random() % 2 == 0, {}, 1,
           kView};
    c.scale = 1 + int(random() % 3);
    c.area.x2 = quantized(-3, c.w * 0.6);
    c.area.y2 = quantized(-3, c.h * 0.6);
    c.area.w2 = std::max(0.25, quantized(0.25, c.w + 3));
    c.area.h2 = std::max(0.25, quantized(0.25, c.h + 3));
    c.area.w1 = std::min(200.0, c.area.w2 * std::exp(uniform(std::log(1 / 20.0), std::log(6.0))));
    c.area.h1 = std::min(100.0, c.area.h2 * std::exp(uniform(std::log(1 / 20.0), std::log(6.0))));
    if (random() % 4 == 0) c.area.w1 = c.area.w2;
    c.area.x1 = quantized(-10, 230 - c.area.w1 * 0.5);
    c.area.y1 = quantized(-10, 110 - c.area.h1 * 0.5);
    if (random() % 3 == 0) {
      c.clip = {std::int64_t(random() % 100), std::int64_t(random() % 50),
                std::int64_t(120 + random() % 120), std::int64_t(60 + random() % 60)};
    }
    const Difference d = Compare(c);
    drawn += d.drawn;
    if (d.pixels == 0) continue;
    ++failed;
    ADD_FAILURE() << "placement " << i << ": " << c.w << "x" << c.h << " (" << c.area.x1 << ", "
                  << c.area.y1 << ", " << c.area.w1 << ", " << c.area.h1 << ") of (" << c.area.x2
                  << ", " << c.area.y2 << ", " << c.area.w2 << ", " << c.area.h2 << ") at scale "
                  << c.scale << ": " << d.pixels << " pixels differ, " << d.first << ", by up to "
                  << d.largest;
    if (failed == 10) break;
  }
  EXPECT_GT(drawn, 180);  // most placements show something
}

}  // namespace
}  // namespace clb::raster

namespace clb::raster {
namespace {

// What draws nothing says so and leaves the pixels it was given as they were.
TEST(StretchPicture, WhatDrawsNothingLeavesThePixelsAlone) {
  const auto picture = Varied(8, 8, false);
  const struct {
    const char* name;
    PictureArea area;
    int scale;
    PixelRect clip;
  } cases[] = {
      {"flipped across", Area(20, 2, -16, 16, 0, 0, 8, 8), 1, kView},
      {"flipped source", Area(2, 2, 16, 16, 8, 0, -8, 8), 1, kView},
      {"off the picture", Area(2, 2, 16, 16, 9, 0, 8, 8), 1, kView},
      {"outside the clip", Area(2, 2, 16, 16, 0, 0, 8, 8), 1, {18, 0, 40, 40}},
      {"no device pixels", Area(2, 2, 16, 16, 0, 0, 8, 8), 0, kView},
      {"too fine a device", Area(2, 2, 16, 16, 0, 0, 8, 8), 9, kView},
      {"NaN", Area(2, 2, std::nan(""), 16, 0, 0, 8, 8), 1, kView},
      {"far away", Area(-1e30, 2, 16, 16, 0, 0, 8, 8), 1, kView},
  };
  for (const auto& c : cases) {
    StretchedPicture out;
    out.landing = {1, 2, 3, 4};
    out.pixels = {7, 7, 7, 7};
    EXPECT_FALSE(StretchPicture(*picture, c.area, c.scale, c.clip, out)) << c.name;
    EXPECT_EQ(out.landing, (PixelRect{1, 2, 3, 4})) << c.name;
    EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(4, 7)) << c.name;
  }
}

}  // namespace
}  // namespace clb::raster
