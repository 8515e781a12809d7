/// \file
/// Decoding and encoding of picture files for the built-in host: PNG through libpng, JPEG through
/// libjpeg-turbo. Decoding refuses pictures larger than kMaxPictureSide on a side, and lets its
/// caller refuse a picture by its size, before it allocates their pixels; a JPEG is refused at the
/// scan that passes kMaxJpegScans, before the time its repeated scans would take.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "clb/host/picture.h"
#include "clb/hosts/raster/image.h"
#include "clb/hosts/raster/limits.h"
#include "clb/hosts/raster/picture_decoding.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

/// A picture from PNG or JPEG bytes (told apart by their signature); RuntimeError 481 with a
/// message that says what is wrong when the data is neither, is damaged or is too large, and 7
/// when the memory for its pixels or for libjpeg's work is not there.
/// A `report`, when given, is filled in also when the decode fails.
RasterPictureRef DecodePicture(std::span<const std::uint8_t> data,
                               const DecodeOptions& options = {}, DecodeReport* report = nullptr);

/// A picture from a file: RuntimeError 53 when the file is missing or cannot be read, otherwise as
/// DecodePicture.
RasterPictureRef ReadPictureFile(const std::string& path, const DecodeOptions& options = {});

/// PNG bytes of a picture's image (lossless, with its alpha); the picture must have an image.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

}  // namespace clb::raster
