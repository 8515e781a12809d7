// How a face's glyphs join and lean, read from the face's own file: which runs of characters it
// draws as one ligature glyph (its ligatures, applied in the order the built-in host's shaper
// applies them), and how far each glyph's ink reaches left and right once slanted for a
// synthesized oblique. A canvas draws a ligature only when the whole run is drawn at once, and it
// measures a slanted glyph's ink as if the glyph stood upright; so the host cuts each line into
// the runs the face joins, and finds a slanted line's ink from the glyphs' own boxes. Nothing
// here names the browser, so native tests hold it to Pango's glyphs and extents.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace clb::web {

// A glyph's box in font units, as its outline's header gives it; a glyph without an outline (a
// space) has no ink.
struct GlyphBox {
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool inked = false;
};

// A ligature: the glyphs after the first that it joins, and the glyph it draws instead.
struct Ligature {
  std::vector<std::uint16_t> rest;
  std::uint16_t glyph = 0;
};

// What a face's file says of its glyphs beyond their metrics.
struct FaceShapes {
  std::unordered_map<char32_t, std::uint16_t> glyphs;  // each character's glyph
  // The ligature lookups in the order they apply; in each, a first glyph's ligatures in the order
  // they are tried.
  std::vector<std::unordered_map<std::uint16_t, std::vector<Ligature>>> ligatures;
  std::vector<GlyphBox> boxes;  // by glyph
};

// The shapes of a TrueType font file (cmap, GSUB, maxp, loca and glyf); std::invalid_argument
// naming what is wrong when the file is damaged. A face without ligatures has none.
FaceShapes ReadFaceShapes(std::span<const std::uint8_t> file);

// A run of a line drawn as one glyph: how many of the line's bytes it takes, and the glyph.
struct Cluster {
  std::size_t bytes = 0;
  std::uint16_t glyph = 0;
};

// The runs of a well-formed UTF-8 line, each character its own run unless the face joins it with
// its neighbours.
std::vector<Cluster> ClustersOf(const FaceShapes& face, std::string_view utf8);
// The same runs in `clusters`, emptied first, so that a caller's room is used again.
void ClustersOf(const FaceShapes& face, std::string_view utf8, std::vector<Cluster>& clusters);

// How far a glyph's ink reaches left and right of its origin, in pixels, once slanted by
// kObliqueShear as the built-in host slants a face without an italic: its box widened to whole
// pixels at the scale (pixels per font unit), then slanted as a box, not as an outline.
struct InkSpan {
  double x0 = 0, x1 = 0;
};
InkSpan SlantedInkOf(const GlyphBox& box, double scale);

}  // namespace clb::web
