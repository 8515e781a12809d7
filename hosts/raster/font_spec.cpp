/*
 * Records a font as a FontSpec and tells whether a spec still matches a font, with one size rule
 * behind both.
 */
#include "clb/hosts/raster/font_spec.h"

#include <algorithm>
#include <cmath>

#include "clb/hosts/raster/default_font.h"

namespace clb::raster {
namespace {

double DrawnSize(double size) {
  return std::isnan(size) ? kDefaultFontSize
                          : std::clamp(size, kSmallestDrawnSize, kLargestDrawnSize);
}

}  // namespace

bool IsSpecOf(const FontSpec& spec, const Font& font) {
  // The font's size is limited before comparing, so a font of 3000 points matches a spec of 2000;
  // the name is compared last, only when all else agrees.
  return spec.Size == DrawnSize(font.Size) && spec.Bold == font.Bold &&
         spec.Italic == font.Italic && spec.Underline == font.Underline &&
         spec.Strikethrough == font.Strikethrough && spec.Name == font.Name;
}

FontSpec SpecOf(const Font& font) {
  FontSpec spec;
  spec.Name = font.Name;
  spec.Size = DrawnSize(font.Size);
  spec.Bold = font.Bold;
  spec.Italic = font.Italic;
  spec.Underline = font.Underline;
  spec.Strikethrough = font.Strikethrough;
  return spec;
}

}  // namespace clb::raster
