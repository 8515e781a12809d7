// Picture files for the built-in host. Both decoders read the picture's size from its header and
// refuse an oversized picture before any pixel memory is taken, so a hostile file costs nothing.
// Pixels are kept premultiplied (cairo's ARGB32), which is what every drawing call wants; PNG
// encoding undoes the premultiplication, and since every premultiplied value p <= a maps to a
// straight value that maps back to p, a decode of the encoding gives the same pixels again.
#include "host/raster/picture_io.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/errors.h"

namespace clb::raster {
namespace {

// A file larger than this cannot hold a picture that decodes within the side limit.
constexpr std::uintmax_t kMaxPictureFileBytes = 256u * 1024u * 1024u;

// Does not return, which lets DecodePicture end in a call to it without a return statement.
[[noreturn]] void RaiseInvalid(const std::string& why) {
  throw RuntimeError(kInvalidPicture, "Invalid picture: " + why);
}

// Takes 64-bit sizes, so a 32-bit header value is compared without wrapping or turning negative. A
// side of exactly kMaxPictureSide passes.
void CheckSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) RaiseInvalid("the image has no pixels");
  if (width > std::uint64_t(kMaxPictureSide) || height > std::uint64_t(kMaxPictureSide)) {
    RaiseInvalid("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than " + std::to_string(kMaxPictureSide) + " on a side");
  }
}

// Computes c * a / 255 rounded to nearest, without a division. With c = 200 and a = 128, t is
// 25728, t >> 8 is 100, and 25828 >> 8 gives 100. A channel of 255 yields a itself, so no result
// exceeds the alpha.
std::uint32_t Premultiply(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  auto times_alpha = [a](std::uint32_t c) {
    const std::uint32_t t = c * a + 0x80;
    return (t + (t >> 8)) >> 8;
  };
  return (a << 24) | (times_alpha(r) << 16) | (times_alpha(g) << 8) | times_alpha(b);
}

// Adding a / 2 rounds to nearest, and the cap keeps a channel greater than its alpha within a
// byte. With c = 100 and a = 128 the result is 25564 / 128 = 199, which Premultiply turns back
// into 100. Alpha 0 has no colour to recover and would divide by zero.
std::uint8_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

// The length is tested first, so that the comparison stays inside short data.
bool IsPng(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Reads in libpng's two steps: the first call parses the header and fills in the size, the second
// decodes the pixels. The size check and the choice of output format belong between them.
PictureRef DecodePng(std::span<const std::uint8_t> data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    RaiseInvalid(std::string("damaged PNG data (") + image.message + ")");
  }
  // When the size is refused the second step is not reached, so the read state that libpng holds
  // has to be freed here before the exception goes on.
  try {
    CheckSize(image.width, image.height);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  // Has libpng convert whatever the file holds to four 8-bit channels. It must be set before
  // PNG_IMAGE_SIZE, which works out the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    RaiseInvalid("damaged PNG data (" + message + ")");
  }
  const int width = int(image.width);
  const int height = int(image.height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    pixels[i] = Premultiply(p[0], p[1], p[2], p[3]);
  }
  return Picture::FromPixels(width, height, std::move(pixels));
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// decoder with the message kept. "Premature end of data" is only a warning to libjpeg, which then
// pads the picture with grey; here a truncated file counts as damaged.
struct JpegErrors {
  // Must stay the first member: the callbacks get a pointer to this manager and cast it to the
  // whole JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void JpegErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Negative levels are warnings. Only the one for data that ends early is remembered; other
// messages are dropped, and decoding carries on.
void JpegEmitMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

struct JpegResult {
  int width = 0;
  int height = 0;
  bool too_large = false;
  std::vector<JSAMPLE> row;
  std::vector<std::uint32_t> pixels;
};

// The alpha byte is always 0xFF, so the pixel needs no premultiplying. For CMYK the fourth sample
// scales the other three: 200 with a fourth sample of 128 gives 25600 / 255 = 100.
std::uint32_t JpegPixel(const JSAMPLE* p, bool cmyk) {
  std::uint32_t r = p[0], g = p[1], b = p[2];
  if (cmyk) {  // Adobe writes CMYK inverted: the samples are 255 - ink.
    r = r * p[3] / 255;
    g = g * p[3] / 255;
    b = b * p[3] / 255;
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Every object with a destructor lives in the caller, so that the jump back from libjpeg skips
// none; returns false with the message in `errors` when libjpeg fails.
bool DecodeJpegInto(const std::uint8_t* bytes, unsigned long size, JpegErrors& errors,
                    JpegResult& result) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  errors.manager.emit_message = JpegEmitMessage;
  // Must come before the first libjpeg call that can fail. It returns 0 when set up, and 1 when
  // JpegErrorExit jumps back here, where the decoder's memory is released.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  result.width = int(info.image_width);
  result.height = int(info.image_height);
  // Tested before jpeg_start_decompress and before the pixel buffer is sized. The refusal is
  // passed back as a flag, so that the decoder is destroyed here and DecodeJpeg raises the error.
  if (info.image_width > JDIMENSION(kMaxPictureSide) ||
      info.image_height > JDIMENSION(kMaxPictureSide)) {
    result.too_large = true;
    jpeg_destroy_decompress(&info);
    return true;
  }
  // libjpeg does not convert the four-channel colour spaces to RGB, so those are requested as CMYK
  // and JpegPixel finishes the conversion.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  result.width = int(info.output_width);
  result.height = int(info.output_height);
  const int channels = info.output_components;
  result.pixels.resize(std::size_t(result.width) * result.height);
  result.row.resize(std::size_t(result.width) * channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {result.row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const std::size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < result.width; ++x) {
      result.pixels[y * result.width + x] = JpegPixel(&result.row[std::size_t(x) * channels], cmyk);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

PictureRef DecodeJpeg(std::span<const std::uint8_t> data) {
  JpegErrors errors{};
  JpegResult result;
  if (!DecodeJpegInto(data.data(), static_cast<unsigned long>(data.size()), errors, result)) {
    RaiseInvalid(std::string("damaged JPEG data (") + errors.message + ")");
  }
  // Throws whenever the flag is set, since one side is then over the limit; the pixels are still
  // empty at this point.
  if (result.too_large) CheckSize(std::uint64_t(result.width), std::uint64_t(result.height));
  if (errors.truncated) RaiseInvalid("damaged JPEG data (the file ends too early)");
  return Picture::FromPixels(result.width, result.height, std::move(result.pixels));
}

}  // namespace

// The leading bytes decide the format; a file name plays no part.
PictureRef DecodePicture(std::span<const std::uint8_t> data) {
  if (IsPng(data)) return DecodePng(data);
  if (IsJpeg(data)) return DecodeJpeg(data);
  if (data.empty()) RaiseInvalid("the data is empty");
  RaiseInvalid("the data is neither a PNG nor a JPEG image");
}

PictureRef ReadPictureFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    throw RuntimeError(53, "File not found: " + path);
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw RuntimeError(53, "File not found: " + path);
  // Checked before the buffer for the whole file is allocated.
  if (size > kMaxPictureFileBytes) RaiseInvalid("the file " + path + " is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RuntimeError(53, "File not found: " + path);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // A file that yields fewer bytes than its measured size is reported like a missing one, not
  // decoded in part.
  if (in.gcount() != std::streamsize(bytes.size())) {
    throw RuntimeError(53, "File not found: " + path);
  }
  return DecodePicture(bytes);
}

// Raises the invalid-picture error for an empty picture, but a plain std::runtime_error when
// libpng fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  if (!picture.HasImage()) RaiseInvalid("the picture has no image to encode");
  std::vector<std::uint8_t> rgba(std::size_t(picture.Width()) * picture.Height() * 4);
  const auto& pixels = picture.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    rgba[i * 4 + 0] = Unpremultiply((p >> 16) & 0xFF, a);
    rgba[i * 4 + 1] = Unpremultiply((p >> 8) & 0xFF, a);
    rgba[i * 4 + 2] = Unpremultiply(p & 0xFF, a);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.Width());
  image.height = png_uint_32(picture.Height());
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A first pass that only measures. This is a libpng macro that takes the addresses of image and
  // size itself.
  if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
  }
  // The write sets size to the bytes it produced, so the buffer is trimmed to that.
  bytes.resize(size);
  return bytes;
}

void WritePng(const Image& image, const std::string& path) {
  // libpng reads width × height pixels from the buffer, so the pixel count must match the stated
  // size exactly.
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height)) {
    throw std::runtime_error("cannot write " + path + ": the image has no pixels");
  }
  // The top byte of each pixel is dropped and the file has no alpha: 0xFFFF8000 is written as 255,
  // 128, 0.
  std::vector<std::uint8_t> rgb(image.Pixels.size() * 3);
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
    const std::uint32_t p = image.Pixels[i];
    rgb[i * 3 + 0] = std::uint8_t(p >> 16);
    rgb[i * 3 + 1] = std::uint8_t(p >> 8);
    rgb[i * 3 + 2] = std::uint8_t(p);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.Width);
  png.height = png_uint_32(image.Height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + png.message);
  }
}

}  // namespace clb::raster
