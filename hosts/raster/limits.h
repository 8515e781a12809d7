/// \file
/// The bounds that keep the built-in host's pictures and property files within the machine's
/// memory, whatever a file claims: one on each picture's sides, one on what all the live pictures
/// hold together, and two on what one property file may bring.
#pragma once

#include <cstddef>
#include <cstdint>

namespace clb::raster {

/// Pictures larger than this many pixels on a side are refused when decoded.
inline constexpr int kMaxPictureSide = 8192;

/// The pixels that the pictures a host decodes may hold in all while they live, unless the host is
/// given another budget: 128 Mi pixels (512 MiB). A list's pictures never come near it, and a few
/// large files cannot take the machine's memory.
inline constexpr std::uint64_t kDefaultPictureBudget = std::uint64_t(128) << 20;

/// The bytes of a property file at most: 64 MiB, room for the largest picture a file may hold in
/// PNG of noise, and not so much that a file can take the machine's memory.
inline constexpr std::size_t kMaxPropertyFileBytes = std::size_t{64} << 20;

/// The pixels of all the pictures that one property file brings for the control's keys together:
/// one picture of the largest size, so that a file cannot make the host decode several.
inline constexpr std::int64_t kMaxPropertyFilePixels =
    std::int64_t{kMaxPictureSide} * kMaxPictureSide;

}  // namespace clb::raster
