// PNG and JPEG for the cairo platform, through libpng and libjpeg-turbo. Both decoders read the
// picture's size from its header and refuse an oversized picture, or one the caller will not admit,
// before any pixel memory is taken, so a hostile file costs nothing. A JPEG can also cost time
// without size, by repeating its scans or by claiming more rows than it holds; it is stopped at the
// first scan past the limit or at the first sign of lost data, not decoded to the end and thrown
// away. Memory that is not there, for the pixels or for libjpeg's own work (bounded by
// kMaxJpegMemory), is error 7. Pixels are kept premultiplied (cairo's ARGB32), which is what every
// drawing call wants; PNG encoding undoes the premultiplication, and since every premultiplied
// value p <= a maps to a straight value that maps back to p, a decode of the encoding gives the
// same pixels again.
#include "clb/hosts/raster/picture_codecs.h"

// jerror.h needs jpeglib.h first, to list the messages of the library's configuration.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "clb/core/errors.h"
#include "clb/hosts/raster/pixel_form.h"

namespace clb::raster {
namespace {

// A PNG being read; png_image_free may be called again after libpng has freed the image itself.
struct PngReading {
  png_image image;
  PngReading() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngReading() { png_image_free(&image); }
};

RasterPictureRef DecodePng(std::span<const std::uint8_t> data, const DecodeOptions& options) {
  PngReading png;
  png_image& image = png.image;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    RaiseInvalidPicture(std::string("damaged PNG data (") + image.message + ")");
  }
  CheckDecodedSize(image.width, image.height);
  if (options.admit) options.admit(int(image.width), int(image.height));
  // libpng writes four bytes of RGBA per pixel into the pixels' own memory, and each pixel is
  // then premultiplied where it lies, so the decode takes no second copy of the picture.
  image.format = PNG_FORMAT_RGBA;
  const int width = int(image.width);
  const int height = int(image.height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  auto* rgba = reinterpret_cast<std::uint8_t*>(pixels.data());
  static_assert(sizeof(std::uint32_t) == 4);
  if (!png_image_finish_read(&image, nullptr, rgba, 0, nullptr)) {
    RaiseInvalidPicture(std::string("damaged PNG data (") + image.message + ")");
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    pixels[i] = Premultiply(p[0], p[1], p[2], p[3]);
  }
  return RasterPicture::FromPixels(width, height, std::move(pixels));
}

// The warnings by which libjpeg says that data is missing or corrupt. libjpeg goes on after them
// and fills what it lost with grey; here they make the picture damaged, as a short file is. Other
// warnings (extraneous bytes between segments, an odd progression, an unknown JFIF revision)
// leave every pixel that the file holds, so the picture loads.
bool MeansLostData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:       // the file ends before the picture does
    case JWRN_HIT_MARKER:     // a scan's data ends before its last block
    case JWRN_MUST_RESYNC:    // a restart marker is missing, so blocks are lost
    case JWRN_HUFF_BAD_CODE:  // coded data that decodes to nothing
    case JWRN_ARITH_BAD_CODE:
      return true;
    default:
      return false;
  }
}

std::uint32_t JpegPixel(const JSAMPLE* p, bool cmyk) {
  std::uint32_t r = p[0], g = p[1], b = p[2];
  if (cmyk) {  // Adobe writes CMYK inverted: the samples are 255 - ink.
    r = r * p[3] / 255;
    g = g * p[3] / 255;
    b = b * p[3] / 255;
  }
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One JPEG decompression. libjpeg reports an error by calling error_exit, which must not return:
// it jumps back to the step that was running, which returns false with the message kept. A
// warning of lost data and a scan past the limit end the decode the same way, at once, so a
// damaged or hostile file costs no more time. Each step keeps every object with a destructor
// outside itself, so that the jump skips none.
class JpegDecoder {
 public:
  JpegDecoder(std::span<const std::uint8_t> data, const DecodeOptions& options,
              DecodeReport& report)
      : data_(data),
        max_scans_(options.max_jpeg_scans),
        max_memory_(options.max_jpeg_memory),
        report_(report) {
    std::memset(&info_, 0, sizeof info_);
    std::memset(&progress_, 0, sizeof progress_);
    info_.err = jpeg_std_error(&errors_);
    errors_.error_exit = ErrorExit;
    errors_.emit_message = EmitMessage;
    progress_.progress_monitor = Progress;
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&info_); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Reads the header: afterwards Width and Height give the picture's size.
  bool ReadHeader() {
    if (setjmp(jump_)) return false;
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = max_memory_;
    info_.client_data = this;
    info_.progress = &progress_;
    jpeg_mem_src(&info_, data_.data(), static_cast<unsigned long>(data_.size()));
    jpeg_read_header(&info_, TRUE);
    return true;
  }
  std::uint64_t Width() const { return info_.image_width; }
  std::uint64_t Height() const { return info_.image_height; }

  // Decodes every row into `pixels` (opaque ARGB32), with `row` as room for one row of samples.
  bool ReadPixels(std::vector<JSAMPLE>& row, std::vector<std::uint32_t>& pixels) {
    if (setjmp(jump_)) return false;
    const bool cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    info_.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info_);
    const std::size_t width = info_.output_width;
    const int channels = info_.output_components;
    // The pixels grow row by row within room taken at once, so that a file claiming more rows
    // than it holds touches only the memory of the rows it has.
    pixels.reserve(width * info_.output_height);
    row.resize(width * channels);
    while (info_.output_scanline < info_.output_height) {
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&info_, rows, 1);
      const std::size_t start = pixels.size();
      pixels.resize(start + width);
      for (std::size_t x = 0; x < width; ++x) {
        pixels[start + x] = JpegPixel(&row[x * channels], cmyk);
      }
    }
    jpeg_finish_decompress(&info_);
    report_.jpeg_scans_read = info_.input_scan_number;
    return true;
  }

  const char* Message() const { return message_; }
  // Whether libjpeg stopped because its memory, or the share it may take, ran out.
  bool OutOfMemory() const { return out_of_memory_; }

 private:
  static JpegDecoder& Of(j_common_ptr info) {
    return *static_cast<JpegDecoder*>(info->client_data);
  }

  [[noreturn]] void Stop() { std::longjmp(jump_, 1); }

  static void ErrorExit(j_common_ptr info) {
    const int code = info->err->msg_code;
    // Past its share libjpeg would put its work in a temporary file, which it has none of here.
    Of(info).out_of_memory_ = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    (*info->err->format_message)(info, Of(info).message_);
    Of(info).Stop();
  }

  // Level -1 is a warning; the others are trace messages, which are dropped.
  static void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && MeansLostData(info->err->msg_code)) ErrorExit(info);
  }

  // Called while libjpeg reads, at least once per row of blocks: counts the scans begun.
  static void Progress(j_common_ptr common) {
    JpegDecoder& decoder = Of(common);
    const int scans = reinterpret_cast<j_decompress_ptr>(common)->input_scan_number;
    decoder.report_.jpeg_scans_read = scans;
    if (scans <= decoder.max_scans_) return;
    std::snprintf(decoder.message_, sizeof decoder.message_, "more than %d scans",
                  decoder.max_scans_);
    decoder.Stop();
  }

  std::span<const std::uint8_t> data_;
  int max_scans_;
  long max_memory_;
  bool out_of_memory_ = false;
  DecodeReport& report_;
  jpeg_decompress_struct info_;
  jpeg_error_mgr errors_;
  jpeg_progress_mgr progress_;
  std::jmp_buf jump_;
  char message_[JMSG_LENGTH_MAX] = {};
};

RasterPictureRef DecodeJpeg(std::span<const std::uint8_t> data, const DecodeOptions& options,
                            DecodeReport& report) {
  JpegDecoder decoder(data, options, report);
  auto raise_damaged = [&decoder] {
    if (decoder.OutOfMemory()) {
      RaiseOutOfMemory(std::string("libjpeg's work on a picture (") + decoder.Message() + ")");
    }
    RaiseInvalidPicture(std::string("damaged JPEG data (") + decoder.Message() + ")");
  };
  if (!decoder.ReadHeader()) raise_damaged();
  CheckDecodedSize(decoder.Width(), decoder.Height());
  if (options.admit) options.admit(int(decoder.Width()), int(decoder.Height()));
  std::vector<JSAMPLE> row;
  std::vector<std::uint32_t> pixels;
  if (!decoder.ReadPixels(row, pixels)) raise_damaged();
  return RasterPicture::FromPixels(int(decoder.Width()), int(decoder.Height()), std::move(pixels));
}

// Straight RGBA samples packed in place as RGB, three bytes a pixel.
void DropAlpha(std::vector<std::uint8_t>& rgba) {
  const std::size_t count = rgba.size() / 4;
  for (std::size_t i = 0; i < count; ++i) {
    std::copy_n(rgba.begin() + std::ptrdiff_t(i * 4), 3, rgba.begin() + std::ptrdiff_t(i * 3));
  }
  rgba.resize(count * 3);
}

}  // namespace

RasterPictureRef DecodePngOrJpeg(std::span<const std::uint8_t> data, const DecodeOptions& options,
                                 DecodeReport* report) {
  DecodeReport unused;
  try {
    if (HasPngSignature(data)) return DecodePng(data, options);
    if (HasJpegSignature(data)) return DecodeJpeg(data, options, report ? *report : unused);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory("the pixels of a picture");
  }
  if (data.empty()) RaiseInvalidPicture("the data is empty");
  RaiseInvalidPicture("the data is neither a PNG nor a JPEG image");
}

// An opaque image (a frame as shown, a photograph) is written as RGB, anything else as RGBA.
std::vector<std::uint8_t> EncodePngPixels(int width, int height,
                                          std::span<const std::uint32_t> pixels) {
  const bool opaque =
      std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
  std::vector<std::uint8_t> samples = StraightRgba(pixels);
  if (opaque) DropAlpha(samples);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, samples.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode PNG: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace clb::raster
