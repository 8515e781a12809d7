// The picture files of fixtures/, embedded in the browser tests (a page has no file system to
// read them from). decoded_pixels.h holds what the native decoders make of them.
#pragma once

#include <cstdint>
#include <span>

namespace clb {

std::span<const std::uint8_t> TranslucentPngFile();
std::span<const std::uint8_t> BaselineJpegFile();
std::span<const std::uint8_t> ProgressiveJpegFile();

}  // namespace clb
