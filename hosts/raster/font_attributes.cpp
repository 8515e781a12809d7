/*
 * Turns a font into a plain FontSpec, checks a kept spec against a font, and hashes specs; making
 * and checking both go through DrawnSize, so they agree on sizes.
 */
#include "clb/hosts/raster/font_attributes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "clb/hosts/raster/default_font.h"

namespace clb::raster {
namespace {

double DrawnSize(double size) {
  // NaN is tested first because clamp would pass it through, and a NaN size never equals itself;
  // 0.1 becomes 0.5 and 5000 becomes 2000.
  return std::isnan(size) ? kDefaultFontSize
                          : std::clamp(size, kSmallestDrawnSize, kLargestDrawnSize);
}

}  // namespace

std::size_t MixHash(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

std::size_t FontSpecHash::operator()(const FontSpec& font) const {
  std::size_t h = std::hash<std::string>()(font.Name);
  h = MixHash(h, std::hash<double>()(font.Size));
  // Each flag has its own bit, so bold with underline mixes in 1 | 4 = 5.
  return MixHash(h, std::size_t(font.Bold) | std::size_t(font.Italic) << 1 |
                        std::size_t(font.Underline) << 2 | std::size_t(font.Strikethrough) << 3);
}

bool IsSpecOf(const FontSpec& spec, const Font& font) {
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
