// Texts for the drawing tests while the web host has no text code of its own: every text is
// empty, measures nothing and draws nothing, so the tests' pixels are the other primitives' alone.
#include "clb/hosts/web/web_text.h"

namespace clb::web {
namespace {

class NoText final : public raster::TextMetrics {
 public:
  double LogicalHeight() const override { return 0; }
  raster::TextBox Ink() const override { return {}; }
  raster::TextBox Logical() const override { return {}; }
};

}  // namespace

void DrawText(int, const raster::FontSpec&, const std::string&, Rgb, double, double) {}

std::shared_ptr<const raster::TextMetrics> LayOutText(const raster::FontSpec&, const std::string&) {
  return std::make_shared<NoText>();
}

}  // namespace clb::web
