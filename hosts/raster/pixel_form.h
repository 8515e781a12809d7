// Pixels as pictures keep them (premultiplied ARGB32, 0xAARRGGBB) and as picture files hold them
// (straight RGBA bytes). Every platform converts with these same roundings, so that a picture
// decodes to the same pixels everywhere, and since every premultiplied value p <= a maps to a
// straight value that maps back to p, a decode of an encoding gives the same pixels again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace clb::raster {

// The premultiplied pixel of straight red, green, blue and alpha (each 0..255).
inline std::uint32_t Premultiply(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                 std::uint32_t a) {
  auto times_alpha = [a](std::uint32_t c) {
    const std::uint32_t t = c * a + 0x80;
    return (t + (t >> 8)) >> 8;
  };
  return (a << 24) | (times_alpha(r) << 16) | (times_alpha(g) << 8) | times_alpha(b);
}

// The straight value of a premultiplied channel c under alpha a.
inline std::uint8_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

// The pixels with their alpha byte taken off (0x00RRGGBB). Sixteen at a time in a block of fixed
// length, which the compiler turns into a few wide operations without a loop test of their own:
// a frame's worth of pixels goes through here after every drawing.
inline void TakeOffAlpha(std::uint32_t* pixels, std::size_t count) {
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) pixels[i + k] &= 0xFFFFFFu;
  }
  for (; i < count; ++i) pixels[i] &= 0xFFFFFFu;
}

// Straight RGBA bytes, four per pixel, of premultiplied pixels.
inline std::vector<std::uint8_t> StraightRgba(std::span<const std::uint32_t> pixels) {
  std::vector<std::uint8_t> rgba(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    rgba[i * 4 + 0] = Unpremultiply((p >> 16) & 0xFF, a);
    rgba[i * 4 + 1] = Unpremultiply((p >> 8) & 0xFF, a);
    rgba[i * 4 + 2] = Unpremultiply(p & 0xFF, a);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
  }
  return rgba;
}

}  // namespace clb::raster
