#include "clb/hosts/web/text_lines.h"

#include <algorithm>

#include "clb/core/text_encoding.h"

namespace clb::web {

std::vector<std::string_view> SplitLines(std::string_view utf8) {
  static constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
  static constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
  std::vector<std::string_view> lines;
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
  return lines;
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
  return DrawableUtf8FromUtf16(Utf16FromWtf8(utf8));
}

}  // namespace clb::web
