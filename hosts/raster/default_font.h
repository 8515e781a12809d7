/// \file
/// The font that the built-in host gives a new picture box and a control surface.
#pragma once

namespace clb::raster {

/// The default font's name. DejaVu Sans is a font that every machine with fontconfig's core fonts
/// has (at 8 points a line of "M" is 13 pixels high at 96 DPI). A font name that is not installed,
/// "Verdana" say, draws in fontconfig's substitute and keeps its name; with DejaVu Sans as that
/// substitute, "Verdana" 7 gives lines 12 pixels high.
inline constexpr const char* kDefaultFontName = "DejaVu Sans";
inline constexpr double kDefaultFontSize = 8.0;  ///< the default font's size, in points

}  // namespace clb::raster
