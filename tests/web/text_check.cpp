// The page side of the browser check of the web host's text (check_web_text.py): lays out and
// draws texts with the web host's text functions, so the check can hold them to the built-in
// host's extents and to the pixels the canvas drew.
#include <emscripten.h>

#include <string>

#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/web/web_text.h"

namespace {

clb::raster::FontSpec SpecOf(const char* name, double size, int attributes) {
  return clb::raster::FontSpec{.Name = name,
                               .Size = size,
                               .Bold = (attributes & 1) != 0,
                               .Italic = (attributes & 2) != 0,
                               .Underline = (attributes & 4) != 0,
                               .Strikethrough = (attributes & 8) != 0};
}

}  // namespace

extern "C" {

// The layout's ink and logical boxes and logical height, as nine numbers with spaces between.
EMSCRIPTEN_KEEPALIVE const char* clb_check_layout(const char* name, double size, int attributes,
                                                  const char* text) {
  static std::string answer;
  const auto layout = clb::web::LayOutText(SpecOf(name, size, attributes), text);
  const clb::raster::TextBox ink = layout->Ink(), logical = layout->Logical();
  answer.clear();
  for (const double value : {ink.x0, ink.y0, ink.x1, ink.y1, logical.x0, logical.y0, logical.x1,
                             logical.y1, layout->LogicalHeight()}) {
    answer += std::to_string(value) + " ";
  }
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void clb_check_draw(int context, const char* name, double size, int attributes,
                                         const char* text, double x, double y) {
  clb::web::DrawText(context, SpecOf(name, size, attributes), text, clb::Rgb{0, 0, 0}, x, y);
}

}  // extern "C"

int main() {}
