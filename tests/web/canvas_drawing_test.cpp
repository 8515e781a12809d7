// The canvas 2D back end and the browser's pictures, run in a real browser: what only the canvas
// back end has (device pixels), and every picture decoded to the native decoders' pixels, kept
// with the fixtures. The primitives every back end shares are checked by the drawing back-end
// cases.
#include "clb/hosts/web/canvas_drawing.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/pixel_form.h"
#include "clb/hosts/web/browser_pictures.h"
#include "tests/drawing_cases.h"
#include "tests/web/fixtures/decoded_pixels.h"
#include "web_fixtures.h"

namespace clb::web_test {
namespace {

// A canvas of the page, 4 x 2 pixels, handed to the module as the page hands its own; its handle.
EM_JS(int, AddPageCanvas, (), {
  var canvas = document.createElement('canvas');
  canvas.width = 4;
  canvas.height = 2;
  document.body.appendChild(canvas);
  Module.clbPageCanvas = canvas;
  return Module.clbAddContext(canvas.getContext('2d'));
});

// The page canvas's pixel (x, y) as 0xRRGGBBAA.
EM_JS(unsigned, PageCanvasPixel, (int x, int y), {
  var p = Module.clbPageCanvas.getContext('2d').getImageData(x, y, 1, 1).data;
  return ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]) >>> 0;
});

using raster::PictureArea;
using raster::PixelRect;
using raster::RasterPicture;
using raster::RasterPictureRef;

constexpr Rgb kRed{255, 0, 0};

std::vector<std::uint8_t> Bytes(std::span<const unsigned char> data) {
  return {data.begin(), data.end()};
}

// A kept raster at twice the device pixels shows each canvas pixel as a square of four.
TEST(CanvasDrawing, ARasterAtADeviceScaleHoldsSquaresOfDevicePixels) {
  constexpr std::uint32_t R = 0xFFFF0000;
  auto raster = web::CanvasBackEnd::Instance().MakeRaster({5, 5, 8, 7}, 2);
  raster->Draw()->Fill({6, 5, 7, 6}, kRed);
  EXPECT_EQ(raster->Pixels(), (std::vector<std::uint32_t>{0, 0, R, R, 0, 0,  //
                                                          0, 0, R, R, 0, 0,  //
                                                          0, 0, 0, 0, 0, 0,  //
                                                          0, 0, 0, 0, 0, 0}));
}

// A scaled picture covers its whole landing: stretched at device scale 1, and at its own size on
// a raster of twice the device pixels. A picture of one colour looks the same under any filter,
// so every device pixel of the landing is that colour, and none outside it.
TEST(CanvasDrawing, AScaledPictureCoversItsWholeLanding) {
  constexpr std::uint32_t B = 0xFF0000FF;
  const RasterPictureRef blue = RasterPicture::FromPixels(2, 2, {B, B, B, B});
  struct Case {
    const char* name;
    int scale;
    PictureArea area;
    std::vector<std::uint32_t> expected;  // 8 x 4 device pixels
  };
  const std::vector<Case> cases = {
      {"stretched", 1, {1, 1, 6, 2, 0, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0,  //
                                                  0, B, B, B, B, B, B, 0,  //
                                                  0, B, B, B, B, B, B, 0,  //
                                                  0, 0, 0, 0, 0, 0, 0, 0}},
      {"at a device scale", 2, {1, 0, 2, 2, 0, 0, 2, 2}, {0, 0, B, B, B, B, 0, 0,  //
                                                          0, 0, B, B, B, B, 0, 0,  //
                                                          0, 0, B, B, B, B, 0, 0,  //
                                                          0, 0, B, B, B, B, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto raster =
        web::CanvasBackEnd::Instance().MakeRaster({0, 0, 8 / c.scale, 4 / c.scale}, c.scale);
    raster->Draw()->PaintPicture(*blue, c.area, {0, 0, 8, 4});
    EXPECT_EQ(raster->Pixels(), c.expected);
  }
}

// Drawings in memory share one scratch canvas: each shows only what it drew, whatever the one
// before left (a clip still open, other pixels), and one made while another is still drawing
// gets a canvas of its own.
TEST(CanvasDrawing, DrawingsInMemoryShowNothingOfOneAnother) {
  constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
  const auto& back_end = web::CanvasBackEnd::Instance();
  const auto in_memory = [&](const PixelRect& area, int scale,
                             const std::function<void(raster::Drawing&)>& draw) {
    const std::size_t width = std::size_t(area.x1 - area.x0) * std::size_t(scale);
    std::vector<std::uint32_t> pixels(width * std::size_t(area.y1 - area.y0) * std::size_t(scale));
    draw(*back_end.DrawInto(pixels.data(), width, area, scale));
    return pixels;
  };
  // Step: a drawing that leaves its clip open, then one of the same part unclipped.
  in_memory({0, 0, 3, 2}, 1, [](raster::Drawing& d) {
    d.Replace({0, 0, 3, 2}, kRed);
    d.PushClip({0, 0, 1, 1});
  });
  EXPECT_EQ(in_memory({0, 0, 3, 2}, 1,
                      [](raster::Drawing& d) {
                        d.Replace({0, 0, 3, 2}, {0, 0, 255});
                      }),
            (std::vector<std::uint32_t>{B, B, B, B, B, B}));
  // Step: a larger part at a device scale, then a smaller one elsewhere that the first covered.
  EXPECT_EQ(in_memory({4, 4, 6, 5}, 2,
                      [](raster::Drawing& d) {
                        d.Replace({4, 4, 6, 5}, kRed);
                        d.Fill({5, 4, 6, 5}, {0, 255, 0});
                      }),
            (std::vector<std::uint32_t>{R, R, G, G, R, R, G, G}));
  EXPECT_EQ(in_memory({8, 0, 10, 1}, 1,
                      [](raster::Drawing& d) {
                        d.Replace({8, 0, 10, 1}, {0, 255, 0});
                      }),
            (std::vector<std::uint32_t>{G, G}));
  // Step: a drawing made while another draws, each with its own pixels.
  std::vector<std::uint32_t> inner;
  const std::vector<std::uint32_t> outer = in_memory({0, 0, 2, 1}, 1, [&](raster::Drawing& d) {
    d.Replace({0, 0, 2, 1}, kRed);
    inner = in_memory({0, 0, 2, 1}, 1, [](raster::Drawing& e) {
      e.Replace({0, 0, 2, 1}, {0, 0, 255});
    });
    d.Fill({1, 0, 2, 1}, {0, 255, 0});
  });
  EXPECT_EQ(outer, (std::vector<std::uint32_t>{R, G}));
  EXPECT_EQ(inner, (std::vector<std::uint32_t>{B, B}));
}

// The offset of the last marker of `kind` in a JPEG.
std::size_t LastMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t kind) {
  std::size_t found = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) found = i;
  }
  return found;
}

// The JPEG with stray bytes before its frame header, which libjpeg passes over with a warning.
std::vector<std::uint8_t> WithBytesBeforeTheFrame(std::vector<std::uint8_t> jpeg) {
  const std::size_t frame = LastMarker(jpeg, 0xC0);
  jpeg.insert(jpeg.begin() + std::ptrdiff_t(frame), {0x00, 0x12, 0x34});
  return jpeg;
}

// A canvas of the page is drawn on through the handle the page got for it, like any other, in the
// module's colour even after the page set the context's own.
TEST(CanvasDrawing, APageCanvasHandedToTheModuleIsDrawnOn) {
  const int handle = AddPageCanvas();
  web::CanvasDrawing(handle).Fill({1, 0, 3, 1}, kRed);
  EXPECT_EQ(PageCanvasPixel(0, 0), 0u);
  EXPECT_EQ(PageCanvasPixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(PageCanvasPixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(PageCanvasPixel(1, 1), 0u);
  EM_ASM({ Module.clbPageCanvas.getContext('2d').fillStyle = 'blue'; });
  web::CanvasDrawing(handle).Fill({3, 1, 4, 2}, kRed);
  EXPECT_EQ(PageCanvasPixel(3, 1), 0xFF0000FFu);
  EM_ASM({ Module.clbRemoveContext($0); }, handle);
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
      {"JPEG with bytes between segments", WithBytesBeforeTheFrame(Bytes(BaselineJpegFile())),
       kBaselineJpeg, 1},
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
  const RasterPictureRef picture = drawing_test::EveryPremultipliedGrey();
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

// The drawing back-end cases run on the canvas back end here.
const clb::raster::DrawingBackEnd& clb::drawing_test::BackEndUnderTest() {
  return web::CanvasBackEnd::Instance();
}
