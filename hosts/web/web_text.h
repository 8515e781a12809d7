// Text in the web host: the built-in host's layout of a text (its lines, their height, where
// each glyph goes) with the browser's glyphs. A 2D canvas measures and draws in one of the six
// DejaVu faces the page ships (fonts.css, with the font files beside it); the line height, the
// baseline and the underline and strikethrough come from the face's own file, so rows are as high
// as in the built-in host to the pixel, and the host draws the lines a CSS font has not. The
// built-in host puts each glyph on a whole pixel (its advance and kerning rounded), where a canvas
// drawing a whole line would drift from it by pixels over a dozen letters; so each cluster (a
// character, or the run of letters the face joins into a ligature, as the built-in host's shaper
// joins them) is drawn at its own rounded place, a ligature as one string so that the canvas
// draws the ligature's glyph. A face the built-in host slants (there is no italic face) is slanted
// here by the same shear, not by the browser's own, and its ink is each glyph's box slanted as
// the built-in host slants it, from the face's file, since a canvas measures ink upright.
//
// What the canvas measures of each cluster, and of each with the next one (their kerning), is kept
// in the module by face and size, so laying out a row of letters seen before asks the browser
// nothing, and drawing a line is one call that gets every cluster's place.
//
// The page loads the faces once, before the first text is measured: `Module.clbLoadFonts(folder)`
// (from text.js) reads each font file from `folder` (the folder of fonts.css), hands its bytes to
// the module, which keeps its metrics, ligatures and glyph boxes, and waits until the canvas can
// draw in it.
#pragma once

#include <memory>
#include <string>

#include "clb/core/colours.h"
#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/raster/platform.h"

namespace clb::web {

// Draws `utf8` in `font` with its layout's top-left corner at (x, y) on the 2D context with that
// handle (clip and transform already set by the caller), each line below the one before as the
// built-in host draws it, underline and strikethrough drawn by the host.
void DrawText(int context, const raster::FontSpec& font, const std::string& utf8, Rgb colour,
              double x, double y);

// The layout of a text, as the seam's Platform::Layout gives it, kept among the most recently used
// ones as the built-in host keeps its own. RuntimeError 5 when the page has not loaded the font
// faces yet.
std::shared_ptr<const raster::TextMetrics> LayOutText(const raster::FontSpec& font,
                                                      const std::string& utf8);

}  // namespace clb::web
