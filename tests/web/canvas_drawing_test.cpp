// The canvas 2D back end and the browser's pictures, run in a real browser: every pixel is read
// back and compared with what the native back end gives, from values worked out here (a fill, a
// clip, a picture copied onto transparency) or the native decoders' pixels kept with the fixtures.
#include "clb/hosts/web/canvas_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/pixel_form.h"
#include "clb/hosts/web/browser_pictures.h"
#include "fixtures/decoded_pixels.h"
#include "web_fixtures.h"

namespace clb::web_test {
namespace {

using raster::PictureArea;
using raster::PixelRect;
using raster::RasterPicture;
using raster::RasterPictureRef;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;

std::vector<std::uint8_t> Bytes(std::span<const unsigned char> data) {
  return {data.begin(), data.end()};
}

// A picture of the pixels; `width` of them a row.
RasterPictureRef PictureOf(std::span<const std::uint32_t> pixels, int width) {
  return RasterPicture::FromPixels(width, int(pixels.size()) / width,
                                   {pixels.begin(), pixels.end()});
}

// Every premultiplied pixel there is: column c, row a holds the grey min(c, a) under alpha a.
RasterPictureRef EveryPremultipliedGrey() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      const std::uint32_t v = std::min(c, a);
      pixels.push_back((a << 24) | (v << 16) | ((a - v) << 8) | v);
    }
  }
  return PictureOf(pixels, 256);
}

// A picture placed at its own size with its top-left corner at (x, y).
PictureArea AtOwnSize(const Picture& picture, double x, double y) {
  return {x, y, double(picture.Width()), double(picture.Height()),
          0, 0, double(picture.Width()), double(picture.Height())};
}

// Draws on a new raster of `area` and reads it back.
std::vector<std::uint32_t> Drawn(const PixelRect& area,
                                 const std::function<void(raster::Drawing&)>& draw) {
  auto raster = web::CanvasBackEnd::Instance().MakeRaster(area);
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
TEST(CanvasDrawing, FillsReplacesAndClipsLandOnWholePixels) {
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

// A kept raster at twice the device pixels shows each canvas pixel as a square of four.
TEST(CanvasDrawing, ARasterAtADeviceScaleHoldsSquaresOfDevicePixels) {
  auto raster = web::CanvasBackEnd::Instance().MakeRaster({5, 5, 8, 7}, 2);
  raster->Draw()->Fill({6, 5, 7, 6}, kRed);
  EXPECT_EQ(AsGrid(raster->Pixels(), 6),
            (std::vector<std::string>{"..rr..", "..rr..", "......", "......"}));
}

// Painted onto transparency, a picture at its own size leaves its own premultiplied pixels, for
// every alpha: the canvas's upload and read-back round each one back to itself.
TEST(CanvasDrawing, APictureAtItsOwnSizeKeepsEveryPremultipliedPixel) {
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
TEST(CanvasDrawing, TilesCompositeOverWhatIsThereWithinTheClip) {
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

// A part of a picture (source offset (5, 3), 4 x 2 pixels) lands where its area says, and
// nothing of the rest of the picture shows.
TEST(CanvasDrawing, APartOfAPictureShowsOnlyThatPart) {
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
TEST(CanvasDrawing, RastersComposeOverOrReplace) {
  const RasterPictureRef picture = PictureOf(kTranslucentPng, kFixtureSide);
  auto inner = web::CanvasBackEnd::Instance().MakeRaster({4, 4, 20, 20});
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

// The browser decodes each fixture to exactly the native decoders' pixels.
TEST(BrowserPictures, DecodeToTheNativeDecodersPixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::span<const std::uint32_t> expected;
    int scans;
  };
  const std::vector<Case> cases = {
      {"semi-transparent PNG", Bytes(TranslucentPngFile()), kTranslucentPng, 0},
      {"baseline JPEG", Bytes(BaselineJpegFile()), kBaselineJpeg, 1},
      {"progressive JPEG", Bytes(ProgressiveJpegFile()), kProgressiveJpeg, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raster::DecodeReport report;
    const RasterPictureRef picture = web::DecodeInBrowser(c.bytes, {}, &report);
    ASSERT_EQ(picture->Width(), kFixtureSide);
    ASSERT_EQ(picture->Height(), kFixtureSide);
    EXPECT_EQ(picture->Pixels(), std::vector<std::uint32_t>(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(report.jpeg_scans_read, c.scans);
  }
}

void PutBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// The fixture PNG with its header claiming another size (its checksum no longer matches, which
// only a decode would see).
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = Bytes(TranslucentPngFile());
  PutBigEndian32(png, 16, width);
  PutBigEndian32(png, 20, height);
  return png;
}

// The offset of the last marker of `kind` in a JPEG.
std::size_t LastMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t kind) {
  std::size_t found = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) found = i;
  }
  return found;
}

// The progressive fixture with its last scan given `times` more times before the end.
std::vector<std::uint8_t> RepeatLastScan(int times) {
  const std::vector<std::uint8_t> jpeg = Bytes(ProgressiveJpegFile());
  const auto scan = jpeg.begin() + std::ptrdiff_t(LastMarker(jpeg, 0xDA));
  const auto end_of_image = jpeg.end() - 2;
  std::vector<std::uint8_t> repeated(jpeg.begin(), end_of_image);
  for (int i = 0; i < times; ++i) repeated.insert(repeated.end(), scan, end_of_image);
  repeated.insert(repeated.end(), end_of_image, jpeg.end());
  return repeated;
}

// The baseline fixture with its frame header claiming another size.
std::vector<std::uint8_t> JpegClaiming(int width, int height) {
  std::vector<std::uint8_t> jpeg = Bytes(BaselineJpegFile());
  const std::size_t frame = LastMarker(jpeg, 0xC0);
  jpeg[frame + 5] = std::uint8_t(height >> 8);
  jpeg[frame + 6] = std::uint8_t(height);
  jpeg[frame + 7] = std::uint8_t(width >> 8);
  jpeg[frame + 8] = std::uint8_t(width);
  return jpeg;
}

// The PNG with its header chunk (length, type, 13 bytes, checksum) left out.
std::vector<std::uint8_t> WithoutHeader(std::vector<std::uint8_t> png) {
  png.erase(png.begin() + 8, png.begin() + 8 + 25);
  return png;
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// Bad data is refused with error 481 and a message saying why; a header out of bounds is refused
// before the browser decodes anything, and the caller's admit sees only sizes within them.
TEST(BrowserPictures, RefuseBadDataWithAClearError) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
    bool admitted;  // whether admit was asked, with the picture's size
  };
  const std::vector<Case> cases = {
      {"empty", {}, "the data is empty", false},
      {"neither kind", {'G', 'I', 'F', '8', '9', 'a'}, "neither a PNG nor a JPEG", false},
      {"PNG over the side limit", PngClaiming(9000, 16), "9000 x 16 pixels, more than 8192", false},
      {"PNG without pixels", PngClaiming(0, 16), "the image has no pixels", false},
      {"PNG without its header", WithoutHeader(Bytes(TranslucentPngFile())),
       "damaged PNG data (the file does not begin", false},
      {"truncated PNG", Truncated(Bytes(TranslucentPngFile())), "damaged PNG data (InvalidState",
       true},
      {"JPEG over the side limit", JpegClaiming(16, 10000), "16 x 10000 pixels", false},
      {"JPEG with too many scans", RepeatLastScan(91), "damaged JPEG data (more than 100 scans)",
       true},
      {"truncated JPEG", Truncated(Bytes(BaselineJpegFile())),
       "damaged JPEG data (the file ends before the picture does)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool admitted = false;
    raster::DecodeOptions options;
    options.admit = [&](int width, int height) {
      EXPECT_EQ(width, kFixtureSide);
      EXPECT_EQ(height, kFixtureSide);
      admitted = true;
    };
    try {
      web::DecodeInBrowser(c.bytes, options);
      ADD_FAILURE() << "decoded";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.Number(), kInvalidPicture);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(admitted, c.admitted);
  }
}

// The scan limit is the caller's to lower; the report counts the scans up to the refused one.
// A refusal by admit (error 7 for a picture past the budget) passes through as it is.
TEST(BrowserPictures, TheCallersBoundsRefuseAsTheNativeDecoderDoes) {
  raster::DecodeOptions few_scans;
  few_scans.max_jpeg_scans = 3;
  raster::DecodeReport report;
  EXPECT_THROW(web::DecodeInBrowser(Bytes(ProgressiveJpegFile()), few_scans, &report),
               RuntimeError);
  EXPECT_EQ(report.jpeg_scans_read, 4);

  raster::DecodeOptions over_budget;
  over_budget.admit = [](int, int) { RaiseOutOfMemory("a picture past the budget"); };
  for (const auto& file : {TranslucentPngFile(), BaselineJpegFile()}) {
    try {
      web::DecodeInBrowser(Bytes(file), over_budget);
      ADD_FAILURE() << "decoded";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.Number(), kOutOfMemory);
    }
  }
}

// PNG encoding is lossless for every premultiplied pixel: a decode gives the same pixels again.
TEST(BrowserPictures, AnEncodedPngDecodesToTheSamePixels) {
  const RasterPictureRef picture = EveryPremultipliedGrey();
  const std::vector<std::uint8_t> png =
      web::EncodePngInBrowser(picture->Width(), picture->Height(), picture->Pixels());
  const RasterPictureRef decoded = web::DecodeInBrowser(png);
  ASSERT_EQ(decoded->Width(), 256);
  ASSERT_EQ(decoded->Height(), 256);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < decoded->Pixels().size(); ++i) {
    differing += decoded->Pixels()[i] != picture->Pixels()[i];
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_THROW(web::EncodePngInBrowser(0, 0, {}), RuntimeError);
}

}  // namespace
}  // namespace clb::web_test
