// The test programs of the store link the property file without any platform to encode or read
// pictures: their files hold none. These stand-ins keep the link whole; they are weak, so a
// program that links a platform's own functions gets those.
#include <span>
#include <stdexcept>
#include <vector>

#include "clb/hosts/raster/picture_io.h"

namespace clb::raster {

__attribute__((weak)) bool HasPngSignature(std::span<const std::uint8_t>) {
  throw std::logic_error("this program reads no pictures");
}

__attribute__((weak)) std::vector<std::uint8_t> EncodePng(const Picture&) {
  throw std::logic_error("this program encodes no pictures");
}

}  // namespace clb::raster
