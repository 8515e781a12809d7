// Picture files in a web page: the browser decodes them and its compression stream deflates PNG
// data, so the module carries no image library. The host reads a picture's header itself first and
// applies the native host's bounds (size, JPEG scans, what the caller admits) before the browser
// decodes a byte, and gives the same errors: 481 for data that is not a picture or is damaged (the
// message naming the browser's reason), 7 for memory that is not there.
//
// Both calls wait for the browser through Asyncify: the program must be linked with -sASYNCIFY.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "clb/hosts/raster/picture_decoding.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::web {

// A picture from PNG or JPEG bytes, its pixels premultiplied as the native decoder gives them.
raster::RasterPictureRef DecodeInBrowser(std::span<const std::uint8_t> data,
                                         const raster::DecodeOptions& options = {},
                                         raster::DecodeReport* report = nullptr);

// PNG bytes of premultiplied ARGB32 pixels (row by row, width*height of them), alpha kept: a
// decode gives the same pixels again.
std::vector<std::uint8_t> EncodePngInBrowser(int width, int height,
                                             std::span<const std::uint32_t> pixels);

}  // namespace clb::web
