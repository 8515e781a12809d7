/// \file
/// Colour values: 0x00BBGGRR for a plain colour, or a reference to a system colour when the top
/// bit is set (0x80000000 | index). Every drawing call of a host resolves colours through this one
/// table, so a band filled with a system colour matches a background cleared to the same colour.
#pragma once

#include <cstdint>

#include "clb/core/numbers.h"

namespace clb {

/// The top bit, which marks a colour value as a reference to a system colour.
inline constexpr Colour kSystemColourFlag = 0x80000000u;
inline constexpr Colour kSystemWindowColour = 0x80000005u;      ///< window background
inline constexpr Colour kSystemWindowTextColour = 0x80000008u;  ///< window text

/// A colour as its red, green and blue parts.
struct Rgb {
  std::uint8_t Red = 0;    ///< red, 0 to 255
  std::uint8_t Green = 0;  ///< green, 0 to 255
  std::uint8_t Blue = 0;   ///< blue, 0 to 255
  /// Equal when all three parts are.
  bool operator==(const Rgb&) const = default;
};

/// True for a reference to a system colour, false for a plain colour.
constexpr bool IsSystemColour(Colour colour) {
  return (colour & kSystemColourFlag) != 0;
}

/// The red, green and blue that a colour value stands for. A system reference outside the table
/// resolves to black.
Rgb ResolveColour(Colour colour);

}  // namespace clb
