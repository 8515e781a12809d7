// The native programs' platform: drawing in cairo, text laid out by Pango (with its fast path for
// plain runs, its kept layouts and its bound on the fonts held, all inside text.cpp), pictures
// through libpng and libjpeg-turbo. It holds nothing of its own; each part keeps what it keeps.
#include "clb/hosts/raster/cairo_drawing.h"
#include "clb/hosts/raster/picture_codecs.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/text.h"

namespace clb::raster {
namespace {

class CairoPlatform final : public Platform {
 public:
  const DrawingBackEnd& BackEnd() const override { return CairoBackEnd::Instance(); }

  std::shared_ptr<const TextMetrics> Layout(const FontSpec& font,
                                            const std::string& utf8) override {
    return SharedLayout(font, utf8);
  }

  RasterPictureRef Decode(std::span<const std::uint8_t> data, const DecodeOptions& options,
                          DecodeReport* report) override {
    return DecodePngOrJpeg(data, options, report);
  }

  std::vector<std::uint8_t> EncodePng(int width, int height,
                                      std::span<const std::uint32_t> pixels) override {
    return EncodePngPixels(width, height, pixels);
  }
};

}  // namespace

Platform& ThePlatform() {
  static CairoPlatform platform;
  return platform;
}

}  // namespace clb::raster
