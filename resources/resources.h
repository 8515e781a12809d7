// The pictures that the control carries: the 10 × 15 thumb (a JPEG: black body with a two-pixel
// grey bevel along its top and left edges) and the 16 × 15, 16-colour toolbox picture (a PNG).
#pragma once

#include <cstdint>
#include <span>

namespace clb {

std::span<const std::uint8_t> ThumbPictureData();
std::span<const std::uint8_t> ToolboxPictureData();

}  // namespace clb
