/// \file
/// What the built-in host shows: an opaque image of packed 0x00RRGGBB pixels, row by row, the form
/// in which composed frames are compared and saved. Its PNG writer, which lives with the other PNG
/// code in picture_io.cpp, is how a frame leaves the process (the shell's screenshots, the
/// documentation's sample).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The built-in host: real pixels through the platform it is linked with (natively cairo and
/// Pango), without a window system.
namespace clb::raster {

/// An image as shown: 0x00RRGGBB per pixel, opaque, row by row.
struct Image {
  int Width = 0;                      ///< pixels per row
  int Height = 0;                     ///< rows
  std::vector<std::uint32_t> Pixels;  ///< Width × Height pixels, row by row
  /// The pixel at column x of row y, which must lie inside the image.
  std::uint32_t At(int x, int y) const {
    return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
  }
};

/// Writes the image as a PNG file, replacing the file whole; throws std::runtime_error with a clear
/// message on failure (an image without pixels, a file that cannot be written).
void WritePng(const Image& image, const std::string& path);

}  // namespace clb::raster
