// Picture decoding from arbitrary bytes (PNG or JPEG, told apart by their signature). A picture
// that decodes is encoded as PNG and decoded again, and must come back with the same size and the
// same pixels, since the PNG the host writes is lossless. A refusal (RuntimeError) is a good
// answer; a crash, a leak or a changed pixel aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/picture_io.h"

namespace {

using clb::raster::DecodePicture;
using clb::raster::RasterPictureRef;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "PNG round trip broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Decode; most inputs are refused here.
  RasterPictureRef picture;
  try {
    picture = DecodePicture(std::span(data, size));
  } catch (const clb::RuntimeError&) {
    return 0;
  }

  // Encode as PNG and decode again: the same picture.
  const std::vector<std::uint8_t> png = clb::raster::EncodePng(*picture);
  const RasterPictureRef again = DecodePicture(png);
  Check(again->Width() == picture->Width() && again->Height() == picture->Height(), "size changed");
  Check(again->Pixels() == picture->Pixels(), "pixels changed");
  return 0;
}
