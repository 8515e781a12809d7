#include "clb/hosts/web/text_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "clb/core/text_encoding.h"

namespace clb::web {

std::vector<std::string_view> SplitLines(std::string_view utf8) {
  std::vector<std::string_view> lines;
  SplitLines(utf8, lines);
  return lines;
}

void SplitLines(std::string_view utf8, std::vector<std::string_view>& lines) {
  static constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
  static constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
  lines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // Step: the length of the break at i, if one is there.
    std::size_t length = 0;
    if (utf8[i] == '\n') {
      length = 1;
    } else if (utf8[i] == '\r') {
      length = i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
    } else if (utf8.substr(i, 3) == kLineSeparator || utf8.substr(i, 3) == kParagraphSeparator) {
      length = 3;
    }
    if (length == 0) {
      ++i;
      continue;
    }
    lines.push_back(utf8.substr(start, i - start));
    i += length;
    start = i;
  }
  lines.push_back(utf8.substr(start));
}

namespace {

void Include(raster::TextBox& box, bool& any, const raster::TextBox& part) {
  if (!any) {
    box = part;
    any = true;
    return;
  }
  box.x0 = std::min(box.x0, part.x0);
  box.y0 = std::min(box.y0, part.y0);
  box.x1 = std::max(box.x1, part.x1);
  box.y1 = std::max(box.y1, part.y1);
}

}  // namespace

namespace {

// A number rounded to the nearest whole one, halves up, as a browser's Math.round rounds it
// (std::round takes halves away from zero).
double RoundHalfUp(double value) {
  const double below = std::floor(value);
  return value - below >= 0.5 ? below + 1 : below;
}

}  // namespace

PlacedLine PlaceClusters(std::span<const PieceMeasure> clusters, std::span<const double> pairs) {
  PlacedLine placed;
  placed.measure = PlaceClusters(clusters, pairs, placed.starts);
  return placed;
}

LineMeasure PlaceClusters(std::span<const PieceMeasure> clusters, std::span<const double> pairs,
                          std::vector<double>& starts) {
  const std::size_t first = starts.size();
  starts.reserve(first + clusters.size());
  double x = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    starts.push_back(x);
    const bool next = i + 1 < clusters.size() && i < pairs.size();
    x += RoundHalfUp(next ? pairs[i] - clusters[i + 1].width : clusters[i].width);
  }
  // Step: the ink of every inked cluster at its start, gathered; a cluster's ink above or below
  // may be negative (a glyph wholly under the baseline), so those start from nothing at all.
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  double left = -kNone, right = kNone, ascent = kNone, descent = kNone;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const PieceMeasure& m = clusters[i];
    if (m.ink_left + m.ink_right <= 0) continue;
    left = std::min(left, starts[first + i] - m.ink_left);
    right = std::max(right, starts[first + i] + m.ink_right);
    ascent = std::max(ascent, m.ink_ascent);
    descent = std::max(descent, m.ink_descent);
  }
  if (right > left) return LineMeasure{x, -left, right, ascent, descent};
  LineMeasure measure;
  measure.width = x;
  return measure;
}

TextExtents StackLines(const LineMetrics& line, const std::vector<LineMeasure>& measures) {
  TextExtents extents;
  bool any_ink = false;
  for (std::size_t i = 0; i < measures.size(); ++i) {
    const LineMeasure& m = measures[i];
    const double baseline = double(i) * line.height + line.ascent;
    // Step: the line's ink, or its start on the baseline when it has none.
    const bool inked = m.ink_right + m.ink_left > 0 && m.ink_ascent + m.ink_descent > 0;
    const raster::TextBox ink = inked ? raster::TextBox{-m.ink_left, baseline - m.ink_ascent,
                                                        m.ink_right, baseline + m.ink_descent}
                                      : raster::TextBox{0, baseline, 0, baseline};
    Include(extents.ink, any_ink, ink);
    extents.logical.x1 = std::max(extents.logical.x1, m.width);
  }
  extents.logical_height = double(measures.size()) * line.height;
  extents.logical.y1 = extents.logical_height;
  return extents;
}

std::string DrawableText(std::string_view utf8) {
  // Step: ASCII without a NUL is drawable as it is, copied in one go.
  const auto plain = [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; };
  if (std::all_of(utf8.begin(), utf8.end(), plain)) return std::string(utf8);
  return DrawableUtf8FromUtf16(Utf16FromWtf8(utf8));
}

}  // namespace clb::web
