// Decoding and encoding of picture files for the built-in host: PNG through libpng, JPEG through
// libjpeg-turbo. Decoding refuses pictures larger than kMaxPictureSide on a side before it
// allocates their pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/raster/raster_host.h"

namespace clb::raster {

// A picture from PNG or JPEG bytes (told apart by their signature); RuntimeError 481 with a
// message that says what is wrong when the data is neither, is damaged or is too large.
PictureRef DecodePicture(std::span<const std::uint8_t> data);

// A picture from a file: RuntimeError 53 when the file is missing or cannot be read, otherwise as
// DecodePicture.
PictureRef ReadPictureFile(const std::string& path);

// PNG bytes of a picture's image (lossless, with its alpha); the picture must have an image.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

}  // namespace clb::raster
