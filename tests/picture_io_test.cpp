// Picture files of the built-in host: decoding PNG and JPEG, encoding PNG, and the errors for
// files that are missing, damaged or too large.
#include "host/raster/picture_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/errors.h"
#include "resources/resources.h"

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

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("clb_picture_io_" + std::to_string(::getpid()) + "_" + name);
}

TEST(PictureIo, PngKeepsPremultipliedPixelsAndAlphaExactly) {
  // Opaque colours, full transparency and half-transparent premultiplied values (each colour
  // channel at most the alpha, as premultiplication leaves them).
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x00000000, 0x80402010, 0x80808080,
                                             0x01010000, 0xFFFFFFFF, 0x7F00007F, 0xC0123456};
  const PictureRef original = Picture::FromPixels(4, 2, pixels);
  const PictureRef decoded = DecodePicture(EncodePng(*original));
  ASSERT_TRUE(decoded->HasImage());
  EXPECT_EQ(decoded->Width(), 4);
  EXPECT_EQ(decoded->Height(), 2);
  EXPECT_EQ(decoded->Pixels(), pixels);
  EXPECT_NE(decoded->Handle(), original->Handle());
  EXPECT_FALSE(decoded->IsOpaque());
}

TEST(PictureIo, JpegDecodesToOpaquePixels) {
  // The thumb: a black body with a grey bevel along its top and left edges.
  const PictureRef thumb = DecodePicture(ThumbPictureData());
  ASSERT_TRUE(thumb->HasImage());
  EXPECT_EQ(thumb->Width(), 10);
  EXPECT_EQ(thumb->Height(), 15);
  EXPECT_TRUE(thumb->IsOpaque());
  const std::uint32_t body = thumb->PixelAt(6, 10) & 0xFFFFFF;
  const std::uint32_t bevel = thumb->PixelAt(0, 0) & 0xFFFFFF;
  EXPECT_LT((body >> 16) & 0xFF, 0x30u);
  EXPECT_GT((bevel >> 16) & 0xFF, 0x50u);
}

TEST(PictureIo, BadDataRaisesInvalidPictureWithAReason) {
  const std::vector<std::uint8_t> png =
      EncodePng(*Picture::FromPixels(3, 3, std::vector<std::uint32_t>(9, 0xFF00FF00)));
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
  const std::vector<std::uint8_t> wide_png = EncodePng(*Picture::FromPixels(
      kMaxPictureSide + 1, 1, std::vector<std::uint32_t>(kMaxPictureSide + 1, 0xFF000000)));
  // A JPEG whose frame header claims a width of 9000: the size alone must stop the decoder.
  std::vector<std::uint8_t> wide_jpeg = Bytes(ThumbPictureData());
  bool patched = false;
  for (std::size_t i = 2; i + 9 < wide_jpeg.size(); ++i) {
    if (wide_jpeg[i] == 0xFF && (wide_jpeg[i + 1] == 0xC0 || wide_jpeg[i + 1] == 0xC2)) {
      wide_jpeg[i + 7] = 9000 >> 8;
      wide_jpeg[i + 8] = 9000 & 0xFF;
      patched = true;
      break;
    }
  }
  ASSERT_TRUE(patched);
  for (const std::vector<std::uint8_t>* data :
       {&wide_png, static_cast<const std::vector<std::uint8_t>*>(&wide_jpeg)}) {
    const auto [number, message] = ErrorOf([&] { DecodePicture(*data); });
    EXPECT_EQ(number, kInvalidPicture);
    EXPECT_NE(message.find("more than 8192 on a side"), std::string::npos) << message;
  }
  // The largest allowed side still decodes.
  const std::vector<std::uint8_t> edge = EncodePng(*Picture::FromPixels(
      kMaxPictureSide, 1, std::vector<std::uint32_t>(kMaxPictureSide, 0xFF0000FF)));
  EXPECT_EQ(DecodePicture(edge)->Width(), kMaxPictureSide);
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
  const PictureRef read = ReadPictureFile(path.string());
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
