/*
 * Tells PNG from JPEG by leading bytes and refuses pictures of unusable size, each refusal thrown
 * as a kInvalidPicture RuntimeError.
 */
#include "clb/hosts/raster/picture_decoding.h"

#include <cstring>

#include "clb/core/errors.h"

namespace clb::raster {

bool HasPngSignature(std::span<const std::uint8_t> data) {
  // The length is tested first, so memcmp never reads past short or empty data.
  return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

bool HasJpegSignature(std::span<const std::uint8_t> data) {
  // FF D8 starts the image; the third byte, FF, opens the next marker.
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

void RaiseInvalidPicture(const std::string& why) {
  throw RuntimeError(kInvalidPicture, "Invalid picture: " + why);
}

void CheckPictureSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) RaiseInvalidPicture("the image has no pixels");
  // A side of exactly kMaxPictureSide passes; comparing in 64 bits keeps a huge side from
  // wrapping.
  if (width > std::uint64_t(kMaxPictureSide) || height > std::uint64_t(kMaxPictureSide)) {
    RaiseInvalidPicture("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, more than " + std::to_string(kMaxPictureSide) + " on a side");
  }
}

}  // namespace clb::raster
