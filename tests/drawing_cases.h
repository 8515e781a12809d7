// What the drawing back-end cases share between the test programs that run them: the back end
// drawn on, which each program defines as its own platform's, and the pictures drawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::drawing_test {

const raster::DrawingBackEnd& BackEndUnderTest();

// Every premultiplied pixel there is: column c, row a holds the grey min(c, a) under alpha a.
inline raster::RasterPictureRef EveryPremultipliedGrey() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      const std::uint32_t v = std::min(c, a);
      pixels.push_back((a << 24) | (v << 16) | ((a - v) << 8) | v);
    }
  }
  return raster::RasterPicture::FromPixels(256, 256, std::move(pixels));
}

}  // namespace clb::drawing_test
