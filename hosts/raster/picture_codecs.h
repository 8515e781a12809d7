// The cairo platform's picture files: PNG through libpng and JPEG through libjpeg-turbo, pixels
// in cairo's premultiplied ARGB32.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "clb/hosts/raster/picture_decoding.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

// A picture from PNG or JPEG bytes, told apart by their signature; the errors and options are
// those of every platform's Decode.
RasterPictureRef DecodePngOrJpeg(std::span<const std::uint8_t> data, const DecodeOptions& options,
                                 DecodeReport* report);

// PNG bytes of premultiplied ARGB32 pixels, width*height of them row by row, alpha kept.
std::vector<std::uint8_t> EncodePngPixels(int width, int height,
                                          std::span<const std::uint32_t> pixels);

}  // namespace clb::raster
