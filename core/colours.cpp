#include "clb/core/colours.h"

#include <array>

namespace clb {
namespace {

// The host's system colours, by index: a light, classic desktop scheme.
constexpr std::array<Rgb, 31> kSystemColours = {{
    {0xC8, 0xC8, 0xC8},  // 0  scroll bar
    {0x3A, 0x6E, 0xA5},  // 1  desktop
    {0x00, 0x00, 0x80},  // 2  active caption
    {0x80, 0x80, 0x80},  // 3  inactive caption
    {0xD4, 0xD0, 0xC8},  // 4  menu
    {0xFF, 0xFF, 0xFF},  // 5  window background
    {0x00, 0x00, 0x00},  // 6  window frame
    {0x00, 0x00, 0x00},  // 7  menu text
    {0x00, 0x00, 0x00},  // 8  window text
    {0xFF, 0xFF, 0xFF},  // 9  caption text
    {0xD4, 0xD0, 0xC8},  // 10 active border
    {0xD4, 0xD0, 0xC8},  // 11 inactive border
    {0x80, 0x80, 0x80},  // 12 application workspace
    {0x0A, 0x24, 0x6A},  // 13 highlight
    {0xFF, 0xFF, 0xFF},  // 14 highlight text
    {0xD4, 0xD0, 0xC8},  // 15 button face
    {0x80, 0x80, 0x80},  // 16 button shadow
    {0x80, 0x80, 0x80},  // 17 grey text
    {0x00, 0x00, 0x00},  // 18 button text
    {0xD4, 0xD0, 0xC8},  // 19 inactive caption text
    {0xFF, 0xFF, 0xFF},  // 20 button highlight
    {0x40, 0x40, 0x40},  // 21 3-D dark shadow
    {0xD4, 0xD0, 0xC8},  // 22 3-D light
    {0x00, 0x00, 0x00},  // 23 tooltip text
    {0xFF, 0xFF, 0xE1},  // 24 tooltip background
    {0x00, 0x00, 0x00},  // 25 (unused)
    {0x00, 0x00, 0xFF},  // 26 hot-tracked item
    {0xA6, 0xCA, 0xF0},  // 27 gradient of the active caption
    {0xC0, 0xC0, 0xC0},  // 28 gradient of the inactive caption
    {0x31, 0x6A, 0xC5},  // 29 menu highlight
    {0xEC, 0xE9, 0xD8},  // 30 menu bar
}};

}  // namespace

Rgb ResolveColour(Colour colour) {
  if (IsSystemColour(colour)) {
    const Colour index = colour & ~kSystemColourFlag;
    return index < kSystemColours.size() ? kSystemColours[index] : Rgb{};
  }
  return Rgb{static_cast<std::uint8_t>(colour & 0xFF),
             static_cast<std::uint8_t>((colour >> 8) & 0xFF),
             static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

}  // namespace clb
