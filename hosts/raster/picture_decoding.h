/// \file
/// What a picture decode may spend and what it did, apart from the libraries that decode: the
/// limits and the signature test that every platform's decoder keeps to.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "clb/hosts/raster/limits.h"

namespace clb::raster {

/// Real progressive files have about ten scans; each scan of a large picture costs as much time as
/// a whole baseline decode, so a file with more scans than this is taken as damaged.
inline constexpr int kMaxJpegScans = 100;

/// The memory libjpeg may take for its own work on one picture (beside the pixels): a progressive
/// file keeps all its coefficients, two bytes for each sample, and this leaves room for four full
/// components at the largest size, 8192 x 8192, and no more.
inline constexpr long kMaxJpegMemory = 4l * kMaxPictureSide * kMaxPictureSide * 2 + (16l << 20);

/// What a decode may spend beyond the fixed limits.
struct DecodeOptions {
  /// Called with the picture's size once its header is read and before any pixel is decoded; it
  /// refuses the picture by raising an error, which the decode passes on. Empty: every picture
  /// within the fixed limits is admitted.
  std::function<void(int width, int height)> admit;
  /// The most JPEG scans a file may have; one more and the decode refuses it as damaged.
  int max_jpeg_scans = kMaxJpegScans;
  /// The bytes libjpeg may take for its work; a file that needs more raises error 7.
  long max_jpeg_memory = kMaxJpegMemory;
};

/// What a decode did, also when it failed.
struct DecodeReport {
  /// The JPEG scans begun: all of a good file's, or up to the first one past the limit.
  int jpeg_scans_read = 0;
};

/// Whether the data begins with the eight bytes that begin every PNG file.
bool HasPngSignature(std::span<const std::uint8_t> data);

}  // namespace clb::raster
