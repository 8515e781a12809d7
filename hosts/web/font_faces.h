// The fonts of the web host: the six DejaVu faces the page ships, which face a font name draws
// in, and each face's vertical metrics read from its own file. A name maps to a face as fontconfig
// maps it on a machine that has only those six faces, so a list measures and draws in the same
// face in the page as in the built-in host. The metrics come from the font file rather than from
// the browser, because the browser rounds a font's ascent and descent its own way and a list's row
// height must be the built-in host's to the pixel. Nothing here names the browser: native tests
// check it against fontconfig and Pango.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace clb::web {

// The faces the page ships, one font file each.
enum class Face { kSans, kSansBold, kMono, kMonoBold, kSerif, kSerifBold };
inline constexpr int kFaceCount = 6;

// The file of a face ("DejaVuSans-Bold.ttf"); the page names the face's CSS family after it,
// without the ".ttf", so no face is ever picked by weight or style by the browser.
std::string_view FileOf(Face face);
std::string_view CssFamilyOf(Face face);

// What a font draws in: a face, slanted where fontconfig has no italic face and synthesizes an
// oblique by shearing the upright one.
struct FaceChoice {
  Face face = Face::kSans;
  bool oblique = false;
  bool operator==(const FaceChoice&) const = default;
};

// How far a synthesized oblique leans: x grows by this much for each pixel above the baseline.
inline constexpr double kObliqueShear = 0.2;

// The face a font name (a family or a comma-separated list of them, case and blanks ignored)
// draws in, bold or not, italic or not.
FaceChoice ChooseFace(std::string_view name, bool bold, bool italic);

// Every name that ChooseFace knows by itself; any other draws in DejaVu Sans.
std::vector<std::string_view> KnownFamilyNames();

// A face's own metrics in font units, as its head, hhea, post and OS/2 tables give them.
struct FaceMetrics {
  int units_per_em = 0;
  int ascent = 0;              // above the baseline (hhea)
  int descent = 0;             // below the baseline, as a positive number (hhea)
  int underline_position = 0;  // the line's top, above the baseline (negative: below)
  int underline_thickness = 0;
  int strikeout_position = 0;  // the line's top, above the baseline
  int strikeout_thickness = 0;
};

// The metrics of a TrueType or OpenType font file; std::invalid_argument naming what is wrong
// when the bytes are not one or lack a table the metrics need.
FaceMetrics ReadFaceMetrics(std::span<const std::uint8_t> file);

// A line of text in a face at a size, in pixels, as Pango with hinted metrics places it at 96 DPI.
struct LineMetrics {
  int ascent = 0;  // the baseline's distance below the line's top
  int height = 0;  // ascent and descent together; the next line starts this far below
  // The lines the host draws, each as its top below the baseline and its thickness, in pixels
  // and parts of them (the text library draws them unsnapped, their edges blended).
  double underline_top = 0, underline_thickness = 0;
  double strikeout_top = 0, strikeout_thickness = 0;
};

// The pixel size of a font of `points` at 96 DPI.
double PixelSize(double points);

LineMetrics LineMetricsAt(const FaceMetrics& face, double points);

}  // namespace clb::web
