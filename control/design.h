/// \file
/// The control as it is first placed on a form, and what a restore falls back on, in one place:
/// the placement size, the four children with their design settings and colours, the font that
/// Initialize makes, the top of the thumb's travel, and the names of the nine properties as the
/// property-changed notices, the property store and the hosts all spell them.
///
/// The restore defaults are the design colours wherever the two agree. The one that differs is
/// the text colour: the design takes it from the system, a restore gives it as plain black.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "clb/core/colours.h"
#include "clb/core/numbers.h"

namespace clb {

/// The size a control has when it is first placed on a form.
///@{
inline constexpr Single kPlacementWidth = 230;   ///< pixels
inline constexpr Single kPlacementHeight = 105;  ///< pixels
///@}

/// The thumb's highest place on the track: one pixel down, so the track's top border shows.
inline constexpr Long kThumbTopOfTravel = 1;

/// The control's children and font as it is first placed on a form.
namespace design {

/// Where a child sits on the newly placed control, in pixels.
struct Place {
  Single Left;    ///< from the control's left edge
  Single Top;     ///< from the control's top edge
  Single Width;   ///< the child's width
  Single Height;  ///< the child's height
};

inline constexpr Integer kPixels = 3;    ///< ScaleMode 3: every position and size in pixels
inline constexpr Integer kNoBorder = 0;  ///< BorderStyle 0: a child box draws no border
inline constexpr Integer kOpaque = 1;    ///< BackStyle 1: the track shape fills its inside

/// The hidden box that measures pictures, the list canvas, the thumb and the track.
///@{
inline constexpr Place kImageSizer{128, 64, 81, 33};
inline constexpr Place kTheList{4, 4, 188, 79};
inline constexpr Place kScrollBox{219, kThumbTopOfTravel, 10, 15};
inline constexpr Place kVScrollBar{216, 0, 12, kPlacementHeight};
///@}

/// The children's colours: the list canvas's, the thumb's, the track's and the selection box's.
///@{
inline constexpr Colour kListBackColor = 0x00FFFFFF;                ///< white
inline constexpr Colour kListForeColor = kSystemWindowTextColour;   ///< the system's window text
inline constexpr Colour kThumbBackColor = kSystemWindowColour;      ///< the system's window colour
inline constexpr Colour kThumbForeColor = kSystemWindowTextColour;  ///< the system's window text
inline constexpr Colour kTrackBackColor = 0x00C0C0C0;               ///< light grey
inline constexpr Colour kTrackBorderColor = 0x00808080;             ///< dark grey
inline constexpr Colour kSelBoxColor = 0x00C0C000;                  ///< red 0, green and blue 0xC0
///@}

/// The font object that Initialize makes for FontInfo.
///@{
inline constexpr const char* kFontName = "Verdana";
inline constexpr double kFontSize = 7;  ///< points
///@}

}  // namespace design

/// What ReadProperties uses for a key the store does not hold.
namespace restore_default {

/// The value ReadProperties gives the property of that name when the store lacks it.
///@{
inline constexpr Colour kBackColor = design::kListBackColor;
inline constexpr Integer kForeColor = 0;  ///< black, given as a 16-bit integer
inline constexpr Colour kScrollBarBackColor = design::kTrackBackColor;
inline constexpr Colour kScrollBarBorderColor = design::kTrackBorderColor;
inline constexpr Colour kSelBoxColor = design::kSelBoxColor;
inline constexpr Boolean kSorted = kFalse;
inline constexpr Boolean kGraphical = kTrue;
///@}

}  // namespace restore_default

/// The nine properties, in alphabetical order, which is also the order the store is written in.
enum class PropertyId {
  BackColor,             ///< the list's background colour
  FontInfo,              ///< the font object the rows are drawn in
  ForeColor,             ///< the item text colour
  Graphical,             ///< whether Picture is tiled behind the rows
  Picture,               ///< the background tile
  ScrollBarBackColor,    ///< the track's fill colour
  ScrollBarBorderColor,  ///< the track's border colour
  SelBoxColor,           ///< the selection box's colour
  Sorted,                ///< whether each added item is sorted into place
};

/// The names of the nine properties, in the order of PropertyId.
inline constexpr std::array<const char*, 9> kPropertyNames = {
    "BackColor",
    "FontInfo",
    "ForeColor",
    "Graphical",
    "Picture",
    "ScrollBarBackColor",
    "ScrollBarBorderColor",
    "SelBoxColor",
    "Sorted",
};

// One name for each property, and in the order the comment above gives.
static_assert(kPropertyNames.size() == static_cast<std::size_t>(PropertyId::Sorted) + 1);
static_assert(std::is_sorted(kPropertyNames.begin(), kPropertyNames.end(),
                             [](std::string_view a, std::string_view b) { return a < b; }));

/// The name of a property as notices, the store and the hosts spell it.
constexpr const char* PropertyName(PropertyId property) {
  return kPropertyNames[static_cast<std::size_t>(property)];
}

}  // namespace clb
