// Text on a canvas 2D context: texts laid out in the page's fonts and drawn with fillText, each
// line of a text below the one before, as the record host's layouts measure them.
#pragma once

#include <memory>
#include <string>

#include "clb/core/colours.h"
#include "clb/hosts/raster/font_spec.h"
#include "clb/hosts/raster/platform.h"

namespace clb::web {

// Draws `utf8` in `font` and `colour` with its layout's top-left corner at (x, y) on the 2D
// context with handle `context` in Module.clbContexts.
void DrawText(int context, const raster::FontSpec& font, const std::string& utf8, Rgb colour,
              double x, double y);

// The layout of `utf8` in `font`.
std::shared_ptr<const raster::TextMetrics> LayOutText(const raster::FontSpec& font,
                                                      const std::string& utf8);

}  // namespace clb::web
