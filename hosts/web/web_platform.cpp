// The web page's platform: drawing on canvas 2D contexts, text measured and drawn by a canvas in
// the shipped DejaVu faces with the faces' own line metrics, pictures decoded by the browser after
// the host has read their headers, PNG written by the host with the browser's deflate. It holds
// nothing of its own; each part keeps what it keeps.
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/web/browser_pictures.h"
#include "clb/hosts/web/canvas_drawing.h"
#include "clb/hosts/web/web_text.h"

namespace clb::raster {
namespace {

class WebPlatform final : public Platform {
 public:
  const DrawingBackEnd& BackEnd() const override { return web::CanvasBackEnd::Instance(); }

  std::shared_ptr<const TextMetrics> Layout(const FontSpec& font,
                                            const std::string& utf8) override {
    return web::LayOutText(font, utf8);
  }

  RasterPictureRef Decode(std::span<const std::uint8_t> data, const DecodeOptions& options,
                          DecodeReport* report) override {
    return web::DecodeInBrowser(data, options, report);
  }

  std::vector<std::uint8_t> EncodePng(int width, int height,
                                      std::span<const std::uint32_t> pixels) override {
    return web::EncodePngInBrowser(width, height, pixels);
  }
};

}  // namespace

Platform& ThePlatform() {
  static WebPlatform platform;
  return platform;
}

}  // namespace clb::raster
