// The attributes of a font as a drawing records them, and a text's extents, in a form that every
// platform lays out and draws from: plain values, no graphics library, so that the record and the
// platform can meet on them.
#pragma once

#include <cstddef>
#include <string>

#include "clb/host/font.h"

namespace clb::raster {

// Text draws at sizes within these points; a larger font measures in proportion (TextHeight).
inline constexpr double kSmallestDrawnSize = 0.5;
inline constexpr double kLargestDrawnSize = 2000.0;

// The attributes of a font as they were when a drawing was recorded.
struct FontSpec {
  std::string Name;
  double Size = 8.0;  // points, kept within 0.5 .. 2000; NaN becomes the default size
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  bool operator==(const FontSpec&) const = default;
};

// A hash of font attributes, and the step that mixes one more value into a hash.
std::size_t MixHash(std::size_t h, std::size_t v);
struct FontSpecHash {
  std::size_t operator()(const FontSpec& font) const;
};

FontSpec SpecOf(const Font& font);
// Whether SpecOf(font) would give `spec`, found without making a spec.
bool IsSpecOf(const FontSpec& spec, const Font& font);

// Pixel extents relative to the layout's top-left corner.
struct TextBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

}  // namespace clb::raster
