/// \file
/// The bounds that keep the built-in host's pictures within the machine's memory, whatever a file
/// claims: one on each picture's sides, one on what all the live pictures hold together.
#pragma once

#include <cstdint>

namespace clb::raster {

/// Pictures larger than this many pixels on a side are refused when decoded.
inline constexpr int kMaxPictureSide = 8192;

/// The pixels that the pictures a host decodes may hold in all while they live, unless the host is
/// given another budget: 128 Mi pixels (512 MiB). A list's pictures never come near it, and a few
/// large files cannot take the machine's memory.
inline constexpr std::uint64_t kDefaultPictureBudget = std::uint64_t(128) << 20;

}  // namespace clb::raster
