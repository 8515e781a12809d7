// A text's lines and extents as the built-in host lays them out, from what a browser measures of
// each line: the browser draws a line break as a space and knows nothing of line height, so the
// host breaks the text itself, stacks the lines at the face's own line height and gathers their
// ink. Nothing here names the browser, so native tests hold it to Pango's layouts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/web/font_faces.h"

namespace clb::web {

// The lines of a text: it breaks after LF, CR, CR LF, U+2028 and U+2029, so a text ending in a
// break has an empty last line, and an empty text one empty line.
std::vector<std::string_view> SplitLines(std::string_view utf8);
// The same lines in `lines`, emptied first, so that a caller's room is used again.
void SplitLines(std::string_view utf8, std::vector<std::string_view>& lines);

// What a browser measures of one line drawn with its baseline at y = 0 and its start at x = 0:
// its advance, and how far its ink reaches left of the start, right of it, above the baseline
// and below it.
struct LineMeasure {
  double width = 0;
  double ink_left = 0, ink_right = 0, ink_ascent = 0, ink_descent = 0;
};

// What a browser measures of a piece of a line drawn alone from x = 0: its advance and its ink,
// as for a whole line.
using PieceMeasure = LineMeasure;

// A line's clusters placed as the built-in host places glyphs, and the line's measure.
struct PlacedLine {
  std::vector<double> starts;  // each cluster's whole-pixel start
  LineMeasure measure;
};

// Places the clusters of a line from what a browser measured of each alone (`clusters`) and of
// each with the next one (`pairs`, one fewer): a cluster's advance is its pair's less the next
// one's own, so the kerning between them counts, and is rounded to a whole pixel, halves up; the
// last one's is its own. The line's ink gathers each inked cluster's at its start.
PlacedLine PlaceClusters(std::span<const PieceMeasure> clusters, std::span<const double> pairs);
// The same, each cluster's start appended to `starts`; gives the line's measure.
LineMeasure PlaceClusters(std::span<const PieceMeasure> clusters, std::span<const double> pairs,
                          std::vector<double>& starts);

// A laid-out text's extents relative to its top-left corner.
struct TextExtents {
  raster::TextBox ink, logical;
  double logical_height = 0;
};

// The extents of lines stacked from the top at the line metrics' height. A line with no ink still
// counts in the ink as a point at its start on its baseline, as in the built-in host.
TextExtents StackLines(const LineMetrics& line, const std::vector<LineMeasure>& measures);

// The text as drawn: an ill-formed sequence, a lone surrogate and a NUL each become U+FFFD, so no
// drawer cuts a line short.
std::string DrawableText(std::string_view utf8);

}  // namespace clb::web
