// Picture files of the built-in host: decoding PNG and JPEG, encoding PNG, and the errors for
// files that are missing, damaged, too large or too costly. The JPEG files that show the decoder's
// limits are written here by libjpeg, small, and then taken apart.
#include "clb/hosts/raster/picture_io.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clb/core/errors.h"
#include "clb/resources/resources.h"
#include "tests/web/fixtures/decoded_pixels.h"

namespace clb::raster {
namespace {

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> data) {
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Runs the call and gives the number and message of the RuntimeError it raises.
template <typename Call>
std::pair<int, std::string> ErrorOf(Call call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return {error.Number(), error.what()};
  }
  return {0, "no error"};
}

// How a test JPEG is coded: baseline; progressive in libjpeg's usual ten scans; or progressive in
// four scans (the DC of all components, then the AC of each), of which the last, a first pass
// over its coefficients, decodes to the same again when it is repeated.
enum class Coding { Baseline, Progressive, FourScans };

// A JPEG of a colour gradient as libjpeg writes it, with a restart marker after every block row
// when asked.
std::vector<std::uint8_t> WriteJpeg(int width, int height, Coding coding, bool restarts = false) {
  static const jpeg_scan_info kFourScans[] = {
      {3, {0, 1, 2, 0}, 0, 0, 0, 0},
      {1, {0, 0, 0, 0}, 1, 63, 0, 0},
      {1, {1, 0, 0, 0}, 1, 63, 0, 0},
      {1, {2, 0, 0, 0}, 1, 63, 0, 0},
  };
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (coding == Coding::Progressive) jpeg_simple_progression(&info);
  if (coding == Coding::FourScans) {
    info.scan_info = kFourScans;
    info.num_scans = 4;
  }
  if (restarts) info.restart_in_rows = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = JSAMPLE(x * 255 / width);
      row[x * 3 + 1] = JSAMPLE(info.next_scanline * 255 / info.image_height);
      row[x * 3 + 2] = 0x80;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// Where the first (or last) marker of this kind begins; markers are the only places where 0xFF is
// followed by a byte other than 0 in a JPEG file.
std::size_t FindMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t kind, bool last) {
  std::size_t found = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != kind) continue;
    found = i;
    if (!last) break;
  }
  EXPECT_NE(found, 0u) << "no marker 0x" << std::hex << int(kind);
  return found;
}

// The file with its last scan (the scan's header and coded data) given `times` more times before
// the end of the image.
std::vector<std::uint8_t> RepeatLastScan(const std::vector<std::uint8_t>& jpeg, int times) {
  const auto scan = jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xDA, true));
  const auto end_of_image = jpeg.end() - 2;
  std::vector<std::uint8_t> repeated(jpeg.begin(), end_of_image);
  for (int i = 0; i < times; ++i) repeated.insert(repeated.end(), scan, end_of_image);
  repeated.insert(repeated.end(), end_of_image, jpeg.end());
  return repeated;
}

// The file with its frame header claiming another size; its coded data stays as it was.
std::vector<std::uint8_t> ClaimingSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  std::size_t frame = FindMarker(jpeg, 0xC0, false);
  if (frame == 0) frame = FindMarker(jpeg, 0xC2, false);
  jpeg[frame + 5] = std::uint8_t(height >> 8);
  jpeg[frame + 6] = std::uint8_t(height);
  jpeg[frame + 7] = std::uint8_t(width >> 8);
  jpeg[frame + 8] = std::uint8_t(width);
  return jpeg;
}

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("clb_picture_io_" + std::to_string(::getpid()) + "_" + name);
}

TEST(PictureIo, PngKeepsPremultipliedPixelsAndAlphaExactly) {
  // Opaque colours, full transparency and half-transparent premultiplied values (each colour
  // channel at most the alpha, as premultiplication leaves them).
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x00000000, 0x80402010, 0x80808080,
                                             0x01010000, 0xFFFFFFFF, 0x7F00007F, 0xC0123456};
  const PictureRef original = raster::RasterPicture::FromPixels(4, 2, pixels);
  const RasterPictureRef decoded = DecodePicture(EncodePng(*original));
  ASSERT_TRUE(decoded->HasImage());
  EXPECT_EQ(decoded->Width(), 4);
  EXPECT_EQ(decoded->Height(), 2);
  EXPECT_EQ(decoded->Pixels(), pixels);
  EXPECT_NE(decoded->Handle(), original->Handle());
  EXPECT_FALSE(decoded->IsOpaque());
}

TEST(PictureIo, JpegDecodesToOpaquePixels) {
  // The thumb: a black body with a grey bevel along its top and left edges.
  const RasterPictureRef thumb = DecodePicture(ThumbPictureData());
  ASSERT_TRUE(thumb->HasImage());
  EXPECT_EQ(thumb->Width(), 10);
  EXPECT_EQ(thumb->Height(), 15);
  EXPECT_TRUE(thumb->IsOpaque());
  const std::uint32_t body = thumb->PixelAt(6, 10) & 0xFFFFFF;
  const std::uint32_t bevel = thumb->PixelAt(0, 0) & 0xFFFFFF;
  EXPECT_LT((body >> 16) & 0xFF, 0x30u);
  EXPECT_GT((bevel >> 16) & 0xFF, 0x50u);
}

// The browser tests expect the browser to decode their fixtures to the pixels kept beside them:
// those must be what the native decoders make of the same files.
TEST(PictureIo, TheBrowserTestsFixturesDecodeToThePixelsTheyExpect) {
  struct Case {
    const char* file;
    std::span<const std::uint32_t> expected;
  };
  for (const Case& c : {Case{"translucent.png", web_test::kTranslucentPng},
                        Case{"baseline.jpg", web_test::kBaselineJpeg},
                        Case{"progressive.jpg", web_test::kProgressiveJpeg}}) {
    SCOPED_TRACE(c.file);
    const RasterPictureRef picture =
        ReadPictureFile(std::string(CLB_SOURCE_DIR "/tests/web/fixtures/") + c.file);
    ASSERT_EQ(picture->Width(), web_test::kFixtureSide);
    ASSERT_EQ(picture->Height(), web_test::kFixtureSide);
    EXPECT_EQ(picture->Pixels(), std::vector<std::uint32_t>(c.expected.begin(), c.expected.end()));
  }
}

TEST(PictureIo, BadDataRaisesInvalidPictureWithAReason) {
  const std::vector<std::uint8_t> png = EncodePng(
      *raster::RasterPicture::FromPixels(3, 3, std::vector<std::uint32_t>(9, 0xFF00FF00)));
  const std::vector<std::uint8_t> jpeg = Bytes(ThumbPictureData());

  std::vector<std::uint8_t> png_cut(png.begin(), png.begin() + png.size() / 2);
  std::vector<std::uint8_t> png_bad_crc = png;
  png_bad_crc[29] ^= 0xFF;  // inside the IHDR checksum
  std::vector<std::uint8_t> jpeg_cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  std::vector<std::uint8_t> jpeg_header_only(jpeg.begin(), jpeg.begin() + 4);
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};

  const struct {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* says;
  } cases[] = {
      {"empty", {}, "empty"},
      {"text", text, "neither a PNG nor a JPEG"},
      {"png cut short", png_cut, "damaged PNG"},
      {"png bad checksum", png_bad_crc, "damaged PNG"},
      {"jpeg cut short", jpeg_cut, "damaged JPEG"},
      {"jpeg header only", jpeg_header_only, "damaged JPEG"},
  };
  for (const auto& c : cases) {
    const auto [number, message] = ErrorOf([&] { DecodePicture(c.data); });
    EXPECT_EQ(number, kInvalidPicture) << c.name;
    EXPECT_NE(message.find("Invalid picture: "), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
  }
}

TEST(PictureIo, OversizedPicturesAreRefusedFromTheirHeader) {
  const std::vector<std::uint8_t> wide_png = EncodePng(*raster::RasterPicture::FromPixels(
      kMaxPictureSide + 1, 1, std::vector<std::uint32_t>(kMaxPictureSide + 1, 0xFF000000)));
  // A JPEG whose frame header claims a width of 9000: the size alone must stop the decoder.
  const std::vector<std::uint8_t> wide_jpeg = ClaimingSize(Bytes(ThumbPictureData()), 9000, 15);
  for (const std::vector<std::uint8_t>* data :
       {&wide_png, static_cast<const std::vector<std::uint8_t>*>(&wide_jpeg)}) {
    const auto [number, message] = ErrorOf([&] { DecodePicture(*data); });
    EXPECT_EQ(number, kInvalidPicture);
    EXPECT_NE(message.find("more than 8192 on a side"), std::string::npos) << message;
  }
  // The largest allowed side still decodes.
  const std::vector<std::uint8_t> edge = EncodePng(*raster::RasterPicture::FromPixels(
      kMaxPictureSide, 1, std::vector<std::uint32_t>(kMaxPictureSide, 0xFF0000FF)));
  EXPECT_EQ(DecodePicture(edge)->Width(), kMaxPictureSide);
}

TEST(PictureIo, JpegScansAreCountedAndAFilePastTheLimitIsRefusedAtOnce) {
  const std::vector<std::uint8_t> progressive = WriteJpeg(16, 16, Coding::Progressive);
  const std::vector<std::uint8_t> four_scans = WriteJpeg(16, 16, Coding::FourScans);
  const struct {
    const char* name;
    std::vector<std::uint8_t> data;
    int max_scans;
    int scans_read;
    bool loads;
  } cases[] = {
      {"baseline", WriteJpeg(16, 16, Coding::Baseline), kMaxJpegScans, 1, true},
      {"progressive", progressive, kMaxJpegScans, 10, true},
      {"progressive at the limit", progressive, 10, 10, true},
      {"progressive past the limit", progressive, 9, 10, false},
      {"last scan repeated, within the limit", RepeatLastScan(four_scans, 26), kMaxJpegScans, 30,
       true},
      // 2,000 scans: the decoder stops in the first one past the limit.
      {"last scan repeated 1996 times", RepeatLastScan(four_scans, 1996), kMaxJpegScans,
       kMaxJpegScans + 1, false},
  };
  for (const auto& c : cases) {
    DecodeOptions options;
    options.max_jpeg_scans = c.max_scans;
    DecodeReport report;
    const auto [number, message] =
        ErrorOf([&] { EXPECT_EQ(DecodePicture(c.data, options, &report)->Width(), 16) << c.name; });
    EXPECT_EQ(report.jpeg_scans_read, c.scans_read) << c.name;
    EXPECT_EQ(number, c.loads ? 0 : kInvalidPicture) << c.name;
    if (!c.loads) {
      EXPECT_NE(
          message.find("damaged JPEG data (more than " + std::to_string(c.max_scans) + " scans)"),
          std::string::npos)
          << c.name << ": " << message;
    }
  }
}

// libjpeg's own memory is bounded: a progressive file keeps every coefficient while it decodes,
// and one that needs more than its share is error 7, found at the exact figure it needs. The
// default share decodes a progressive picture of the largest size in four components.
TEST(PictureIo, LibjpegWorkIsBoundedAndPastItsShareIsOutOfMemory) {
  const std::vector<std::uint8_t> progressive = WriteJpeg(256, 256, Coding::Progressive);
  const auto decodes_within = [&](long bytes) {
    DecodeOptions options;
    options.max_jpeg_memory = bytes;
    const auto [number, message] = ErrorOf([&] { DecodePicture(progressive, options); });
    if (number != 0) {
      EXPECT_EQ(number, kOutOfMemory) << bytes;
      EXPECT_NE(message.find("Out of memory: libjpeg's work"), std::string::npos) << message;
    }
    return number == 0;
  };
  ASSERT_TRUE(decodes_within(kMaxJpegMemory));
  ASSERT_FALSE(decodes_within(1));
  // The least share that decodes it: at it the file decodes, one byte less it does not.
  long low = 1, high = kMaxJpegMemory;
  while (high - low > 1) {
    const long middle = low + (high - low) / 2;
    (decodes_within(middle) ? high : low) = middle;
  }
  EXPECT_TRUE(decodes_within(high));
  EXPECT_FALSE(decodes_within(high - 1));
  // Its coefficients, two bytes each, are the most of it: 256 x 256 of luma and two quarter-size
  // colour components.
  EXPECT_GE(high, (256l * 256 + 2 * 128 * 128) * 2);
  EXPECT_GE(kMaxJpegMemory, 4l * kMaxPictureSide * kMaxPictureSide * 2);
  // A baseline file keeps no coefficients and decodes in much less.
  DecodeOptions small;
  small.max_jpeg_memory = high / 4;
  EXPECT_EQ(DecodePicture(WriteJpeg(256, 256, Coding::Baseline), small)->Width(), 256);
}

TEST(PictureIo, JpegWarningsOfLostDataMakeTheFileDamaged) {
  // A 64 x 64 picture whose header says 8192 x 8192: its data ends 8128 rows early.
  const std::vector<std::uint8_t> small = WriteJpeg(64, 64, Coding::Baseline);
  const std::vector<std::uint8_t> claiming_more = ClaimingSize(small, 8192, 8192);
  // A restart marker taken out: the blocks after it are out of step.
  const std::vector<std::uint8_t> lost_restart = [] {
    std::vector<std::uint8_t> jpeg = WriteJpeg(64, 64, Coding::Baseline, true);
    const auto restart = jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xD0, false));
    jpeg.erase(restart, restart + 2);
    return jpeg;
  }();
  for (const std::vector<std::uint8_t>* data : {&claiming_more, &lost_restart}) {
    const auto [number, message] = ErrorOf([&] { DecodePicture(*data); });
    EXPECT_EQ(number, kInvalidPicture);
    EXPECT_NE(message.find("damaged JPEG data (Corrupt JPEG data: "), std::string::npos) << message;
  }
  // Bytes between the coded data and the end of the image are only extraneous: every pixel is
  // there, and the picture loads as the clean file does.
  std::vector<std::uint8_t> extraneous = small;
  extraneous.insert(extraneous.end() - 2, {0x12, 0x34, 0x56});
  EXPECT_EQ(DecodePicture(extraneous)->Pixels(), DecodePicture(small)->Pixels());
}

TEST(PictureIo, TheCallerAdmitsAPictureByItsSizeBeforeItIsDecoded) {
  // Files whose header is sound and whose pixels are not: an admission that refuses must come
  // first, so its error and not the damage is what the decode raises.
  std::vector<std::uint8_t> png = EncodePng(
      *raster::RasterPicture::FromPixels(3, 2, std::vector<std::uint32_t>(6, 0xFF00FF00)));
  const std::size_t data = std::string(png.begin(), png.end()).find("IDAT");
  ASSERT_NE(data, std::string::npos);
  png[data + 6] ^= 0xFF;
  const std::vector<std::uint8_t> jpeg =
      ClaimingSize(WriteJpeg(16, 16, Coding::Baseline), 300, 200);

  const struct {
    const char* name;
    const std::vector<std::uint8_t>& data;
    int width, height;
  } cases[] = {{"png", png, 3, 2}, {"jpeg", jpeg, 300, 200}};
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> asked;
    DecodeOptions options;
    options.admit = [&asked](int width, int height) {
      asked.emplace_back(width, height);
      throw RuntimeError(7, "Out of memory: refused");
    };
    EXPECT_EQ(ErrorOf([&] { DecodePicture(c.data, options); }).first, 7) << c.name;
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{c.width, c.height}})) << c.name;
    // Admitted, the damage shows.
    options.admit = [](int, int) {};
    EXPECT_EQ(ErrorOf([&] { DecodePicture(c.data, options); }).first, kInvalidPicture) << c.name;
  }
}

TEST(PictureIo, FilesMissingOrUnreadableRaiseFileNotFound) {
  const std::string missing = TempPath("missing.png").string();
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const std::string& path : {missing, folder, std::string()}) {
    const auto [number, message] = ErrorOf([&] { ReadPictureFile(path); });
    EXPECT_EQ(number, 53) << path;
    EXPECT_EQ(message, "File not found: " + path);
  }
}

TEST(PictureIo, FilesReadAndWriteThroughTheDecoders) {
  const auto path = TempPath("written.png");
  Image image;
  image.Width = 2;
  image.Height = 2;
  image.Pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456};
  WritePng(image, path.string());
  const RasterPictureRef read = ReadPictureFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(read->Width(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read->Pixels()[i], 0xFF000000 | image.Pixels[i]);

  const auto bad = TempPath("bad.png");
  std::ofstream(bad) << "not a picture";
  const int number = ErrorOf([&] { ReadPictureFile(bad.string()); }).first;
  std::filesystem::remove(bad);
  EXPECT_EQ(number, kInvalidPicture);

  EXPECT_THROW(WritePng(image, "/nonexistent-folder/x.png"), std::runtime_error);
  EXPECT_THROW(WritePng(Image{}, path.string()), std::runtime_error);
}

}  // namespace
}  // namespace clb::raster
