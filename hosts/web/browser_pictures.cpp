#include "clb/hosts/web/browser_pictures.h"

#include <emscripten.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>

#include "clb/core/errors.h"
#include "clb/hosts/raster/pixel_form.h"

namespace {

// Decodes the file's bytes in the browser and writes its pixels as straight RGBA at `rgba`, which
// has room for `width` x `height` of them; 0, or else 1 with the browser's reason in `reason`.
EM_ASYNC_JS(int, clb_browser_decode,
            (const std::uint8_t* data, int size, std::uint8_t* rgba, int width, int height,
             char* reason, int reason_size),
            {
              var bytes = HEAPU8.slice(data, data + size);
              var bitmap;
              try {
                bitmap =
                    await createImageBitmap(new Blob([bytes]), {colorSpaceConversion : 'none'});
              } catch (e) {
                stringToUTF8(e.name + ': ' + e.message, reason, reason_size);
                return 1;
              }
              if (bitmap.width != width || bitmap.height != height) {
                stringToUTF8(
                    'the browser decoded ' + bitmap.width + ' x ' + bitmap.height + ' pixels',
                    reason, reason_size);
                bitmap.close();
                return 1;
              }
              var canvas = new OffscreenCanvas(width, height);
              var context = canvas.getContext('2d', {willReadFrequently : true});
              context.drawImage(bitmap, 0, 0);
              bitmap.close();
              HEAPU8.set(context.getImageData(0, 0, width, height).data, rgba);
              return 0;
            });

// Deflates the bytes into a zlib stream, kept in the page until taken; its length, or -1 with
// the browser's reason in `reason`.
EM_ASYNC_JS(int, clb_browser_deflate,
            (const std::uint8_t* data, int size, char* reason, int reason_size), {
              var input = HEAPU8.slice(data, data + size);
              try {
                var stream =
                    new Blob([input]).stream().pipeThrough(new CompressionStream('deflate'));
                Module.clbDeflated = new Uint8Array(await new Response(stream).arrayBuffer());
              } catch (e) {
                stringToUTF8(e.name + ': ' + e.message, reason, reason_size);
                return -1;
              }
              return Module.clbDeflated.length;
            });

// Takes the stream the last deflate made, writing it at `out`.
EM_JS(void, clb_take_deflated, (std::uint8_t * out), {
  HEAPU8.set(Module.clbDeflated, out);
  Module.clbDeflated = null;
});

}  // namespace

namespace clb::web {
namespace {

using raster::RaiseInvalidPicture;

enum class Kind { kPng, kJpeg };

// A picture's size as its header gives it.
struct Header {
  Kind kind;
  std::uint64_t width = 0, height = 0;
};

std::uint32_t BigEndian32(std::span<const std::uint8_t> data, std::size_t at) {
  return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
         (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> data, std::size_t at) {
  return (std::uint32_t(data[at]) << 8) | std::uint32_t(data[at + 1]);
}

// A PNG begins with its header chunk, IHDR, of 13 bytes: width and height first.
Header ReadPngHeader(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kIhdr[4] = {'I', 'H', 'D', 'R'};
  if (data.size() < 8 + 8 + 13 || BigEndian32(data, 8) != 13 ||
      !std::equal(kIhdr, kIhdr + 4, data.begin() + 12)) {
    RaiseInvalidPicture("damaged PNG data (the file does not begin with its header)");
  }
  return {Kind::kPng, BigEndian32(data, 16), BigEndian32(data, 20)};
}

[[noreturn]] void RaiseDamagedJpeg(const std::string& why) {
  RaiseInvalidPicture("damaged JPEG data (" + why + ")");
}

bool IsFrameMarker(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Whether the marker stands alone, without a length: the restarts, and TEM.
bool StandsAlone(std::uint8_t marker) {
  return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// The offset of the first marker at or after `at` within a scan's coded data, where a 0xFF is
// either a stuffed zero, a restart or fill before the next marker.
std::size_t EndOfCodedData(std::span<const std::uint8_t> data, std::size_t at) {
  for (; at + 1 < data.size(); ++at) {
    if (data[at] != 0xFF) continue;
    const std::uint8_t next = data[at + 1];
    if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) return at;
  }
  RaiseDamagedJpeg("the file ends before the picture does");
}

// Walks a JPEG's segments to its end: the frame header gives the size, which is checked and
// admitted at once; each scan is counted, and one past the limit refuses the file before the
// browser would decode them all. The scans' coded data is stepped over, not decoded.
Header ReadJpegHeader(std::span<const std::uint8_t> data, const raster::DecodeOptions& options,
                      raster::DecodeReport& report) {
  Header header{Kind::kJpeg};
  bool framed = false;
  std::size_t at = 2;
  for (;;) {
    // Bytes between segments are passed over, as libjpeg does, and so is fill before a marker.
    while (at < data.size() && data[at] != 0xFF) ++at;
    while (at < data.size() && data[at] == 0xFF) ++at;
    if (at >= data.size()) RaiseDamagedJpeg("the file ends before the picture does");
    const std::uint8_t marker = data[at++];
    if (marker == 0xD9) break;  // the end of the image
    if (StandsAlone(marker)) continue;
    if (at + 2 > data.size()) RaiseDamagedJpeg("the file ends before the picture does");
    const std::size_t length = BigEndian16(data, at);
    if (length < 2 || at + length > data.size()) {
      RaiseDamagedJpeg("the file ends before the picture does");
    }
    if (IsFrameMarker(marker) && !framed) {
      if (length < 8) RaiseDamagedJpeg("the frame header is too short");
      header.height = BigEndian16(data, at + 3);
      header.width = BigEndian16(data, at + 5);
      raster::CheckDecodedSize(header.width, header.height);
      if (options.admit) options.admit(int(header.width), int(header.height));
      framed = true;
    }
    at += length;
    if (marker != 0xDA) continue;
    if (!framed) RaiseDamagedJpeg("a scan comes before the frame header");
    report.jpeg_scans_read += 1;
    if (report.jpeg_scans_read > options.max_jpeg_scans) {
      RaiseDamagedJpeg("more than " + std::to_string(options.max_jpeg_scans) + " scans");
    }
    at = EndOfCodedData(data, at);
  }
  if (!framed) RaiseDamagedJpeg("the file has no frame header");
  return header;
}

// The header of either kind, checked and admitted.
Header ReadHeader(std::span<const std::uint8_t> data, const raster::DecodeOptions& options,
                  raster::DecodeReport& report) {
  if (raster::HasPngSignature(data)) {
    const Header header = ReadPngHeader(data);
    raster::CheckDecodedSize(header.width, header.height);
    if (options.admit) options.admit(int(header.width), int(header.height));
    return header;
  }
  if (raster::HasJpegSignature(data)) return ReadJpegHeader(data, options, report);
  if (data.empty()) RaiseInvalidPicture("the data is empty");
  RaiseInvalidPicture("the data is neither a PNG nor a JPEG image");
}

// The browser writes straight RGBA into the pixels' own memory, and each pixel is then
// premultiplied where it lies, as the native decoder does.
raster::RasterPictureRef DecodePixels(std::span<const std::uint8_t> data, const Header& header) {
  const int width = int(header.width), height = int(header.height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  auto* rgba = reinterpret_cast<std::uint8_t*>(pixels.data());
  std::array<char, 256> reason{};
  if (clb_browser_decode(data.data(), int(data.size()), rgba, width, height, reason.data(),
                         int(reason.size())) != 0) {
    const char* kind = header.kind == Kind::kPng ? "PNG" : "JPEG";
    RaiseInvalidPicture(std::string("damaged ") + kind + " data (" + reason.data() + ")");
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    pixels[i] = raster::Premultiply(p[0], p[1], p[2], p[3]);
  }
  return raster::RasterPicture::FromPixels(width, height, std::move(pixels));
}

// The CRC-32 of PNG chunks (the polynomial 0xEDB88320, reflected).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Appends a chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
                 std::span<const std::uint8_t> data) {
  AppendBigEndian32(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian32(out, Crc32(std::span(out).subspan(start)));
}

// The rows as PNG filters them: each row's straight RGBA after a filter byte of 0 (none).
std::vector<std::uint8_t> UnfilteredRows(int width, int height,
                                         std::span<const std::uint32_t> pixels) {
  const std::vector<std::uint8_t> rgba = raster::StraightRgba(pixels);
  const std::size_t row_bytes = std::size_t(width) * 4;
  std::vector<std::uint8_t> rows;
  rows.reserve((row_bytes + 1) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    const auto row = rgba.begin() + std::ptrdiff_t(row_bytes * std::size_t(y));
    rows.insert(rows.end(), row, row + std::ptrdiff_t(row_bytes));
  }
  return rows;
}

std::vector<std::uint8_t> Deflated(std::span<const std::uint8_t> bytes) {
  std::array<char, 256> reason{};
  const int size =
      clb_browser_deflate(bytes.data(), int(bytes.size()), reason.data(), int(reason.size()));
  if (size < 0) throw std::runtime_error(std::string("cannot encode PNG: ") + reason.data());
  std::vector<std::uint8_t> deflated(static_cast<std::size_t>(size));
  clb_take_deflated(deflated.data());
  return deflated;
}

}  // namespace

raster::RasterPictureRef DecodeInBrowser(std::span<const std::uint8_t> data,
                                         const raster::DecodeOptions& options,
                                         raster::DecodeReport* report) {
  raster::DecodeReport unused;
  const Header header = ReadHeader(data, options, report ? *report : unused);
  try {
    return DecodePixels(data, header);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory("the pixels of a picture");
  }
}

std::vector<std::uint8_t> EncodePngInBrowser(int width, int height,
                                             std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0) RaiseInvalidPicture("the picture has no image to encode");
  if (pixels.size() != std::size_t(width) * std::size_t(height)) {
    throw std::invalid_argument("PNG pixels do not match the picture's size");
  }
  std::vector<std::uint8_t> png(raster::kPngSignature, raster::kPngSignature + 8);
  std::vector<std::uint8_t> header;
  AppendBigEndian32(header, std::uint32_t(width));
  AppendBigEndian32(header, std::uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a sample, RGBA, no interlace
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", Deflated(UnfilteredRows(width, height, pixels)));
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace clb::web
