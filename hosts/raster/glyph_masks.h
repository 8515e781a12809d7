// A row's glyphs composited from masks of cairo's own rendering, without cairo's set-up for each
// run of glyphs (which costs more than the glyphs of a short row). cairo draws a glyph of a font
// with grey antialiasing as one alpha mask at whole device pixels, composited over the target
// with the source colour; so each glyph's mask is taken once from cairo itself (the glyph drawn
// in black on white, where a pixel's shade is the mask) and kept, and a run is then composited
// from the kept masks with the very arithmetic of that composite. Where the ink of two glyphs
// meets, cairo may first add their masks into one: such a run is left to it; anywhere else the
// glyphs' order and cairo's choice make no difference to a pixel. A glyph whose drawing does not
// read back as one mask (drawn in colour, or per subpixel, or reaching past what its extents
// say), a glyph placed off the pixel grid, a colour that is not opaque, a font scaled other than
// the context, and any target but the plain case of TargetMemory are left to cairo.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace clb::raster {

class TargetMemory;

// A longer run is left to cairo.
inline constexpr int kMostGlyphsAtOnce = 512;

// Composites the glyphs, placed in the context's user space, in the source colour set on cr; false,
// having drawn nothing, when cairo must draw them. `memory` is the context's target opened
// already (a canvas drawing keeps it while its clip stays), or none to open it here.
bool CompositeGlyphMasks(cairo_t* cr, cairo_scaled_font_t* font, const cairo_glyph_t* glyphs,
                         int count, const TargetMemory* memory = nullptr);

// How many runs have been composited from masks, in the whole process.
std::uint64_t RunsFromMasks();
// How many glyph masks are kept now, and the most kept: all are forgotten when one more comes.
std::size_t GlyphMasksKept();
inline constexpr std::size_t kMostGlyphMasks = 4096;
// How many bytes the kept masks hold now, and the most they hold (about a thousand glyphs of a
// large heading; a row's glyphs need a few hundred bytes each).
std::size_t GlyphMaskBytesKept();
inline constexpr std::size_t kMostGlyphMaskBytes = std::size_t(4) << 20;

}  // namespace clb::raster
