/// \file
/// How every host scales a picture that it draws at a device scale. A HiDPI screen shows each of
/// the control's pixels as several device pixels; text is laid out again at that resolution, but a
/// picture has only the pixels its file holds, so it must be scaled, and every host scales it the
/// same way so that a list looks alike in all of them.
///
/// The filter is bilinear: every drawing back end a host may use has it and means the same by it
/// (cairo's bilinear filter, Qt's smooth transformation, the HTML canvas's low smoothing quality),
/// so the hosts agree to within rounding. Nearest-neighbour would show a row's small picture as
/// blocks at twice the size; sharper filters are not in every back end, and ring around the hard
/// edges that small pictures have.
///
/// At device scale 1 a host draws pictures as it always has: at their own size pixel for pixel,
/// and stretched as its back end stretches them.
#pragma once

namespace clb {

/// The ways a host may scale a picture.
enum class PictureFilter {
  Nearest,  ///< each device pixel takes the picture's pixel it falls in
  Bilinear  ///< each device pixel blends the four nearest pixels of the picture by distance
};

/// The filter every host scales pictures with when it draws at a device scale other than 1.
inline constexpr PictureFilter kDeviceScaleFilter = PictureFilter::Bilinear;

}  // namespace clb
