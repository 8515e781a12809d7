// The host's own picture stretcher: the pixels a stretched picture lands with, computed without
// cairo, equal to those the cairo back end draws. A back end whose own smoothing differs (an HTML
// canvas's matches none of cairo's filters) draws a stretched picture with these pixels instead,
// and then shows the same picture as the built-in host.
//
// The cairo back end scales a stretched picture (or any picture at a device scale other than 1)
// into a surface of its own anchored on whole canvas pixels, and copies that; only a landing of
// more than kMaxScaledArea device pixels is drawn straight onto the target, and then depends on
// where the target lies on the canvas. Both ways are reproduced here, in the fixed-point steps
// the cairo path takes: the pattern's matrix rounded to 16.16 and corrected at the centre of the
// drawn part, the fill's edges rounded to 1/256 pixel and turned into coverage, and the samples
// taken with a bilinear filter of 7-bit weights or, when the picture shrinks to 3/4 or less, a
// separable box filter in 256 phases.
//
// For a back end (the web host's canvas drawing, say): PaintPicture(picture, area, clip) is
//   StretchedPicture out;  // keep one and reuse it: its pixels are not reallocated
//   if (StretchPicture(PixelsOf(picture), area, scale, clip, out)) {
//     // out.pixels: premultiplied ARGB32 (0xAARRGGBB), row by row, out.Width() x out.Height()
//     // device pixels, to be composited OVER the target, pixel for pixel (no smoothing), with
//     // its top-left device pixel at canvas (out.landing.x0, out.landing.y0).
//   }
// For the direct way the target's device pixel (0, 0) must lie at canvas `origin`.
#pragma once

#include <cstdint>
#include <vector>

#include "clb/hosts/raster/canvas_geometry.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

/// Past this many device pixels a scaled landing is drawn straight onto the target, and may then
/// differ by a shade between strips.
inline constexpr double kMaxScaledArea = 4.0 * 1024 * 1024;

/// Whether a visible part is scaled into a surface of its own before it is copied (a stretched
/// one, or any at a device scale other than 1, while it has at most kMaxScaledArea device pixels).
bool ScaledApart(const VisiblePart& part, double scale);

/// A canvas pixel, where a target's top-left device pixel lies.
struct CanvasPoint {
  /// The pixel's column and row.
  std::int64_t x = 0, y = 0;
};

/// The pixels a picture lands with: `scale` device pixels a side for each canvas pixel.
struct StretchedPicture {
  /// The canvas pixels they cover: whole pixels holding the landing's part inside the clip.
  PixelRect landing;
  /// Device pixels per canvas pixel.
  int scale = 1;
  /// Premultiplied ARGB32, row by row, Width() x Height() of them; outside the landing's
  /// fractional edges they are transparent.
  std::vector<std::uint32_t> pixels;
  /// Device pixels in a row.
  std::int64_t Width() const { return (landing.x1 - landing.x0) * scale; }
  /// Rows of device pixels.
  std::int64_t Height() const { return (landing.y1 - landing.y0) * scale; }
};

/// Computes what the cairo back end draws for `area` of `picture` within `clip` (canvas pixels)
/// at device scale `scale` (1 to 8): false, and `out` left as it was, when nothing is drawn.
/// `origin` matters only for a landing drawn directly (see ScaledApart).
bool StretchPicture(const RasterPicture& picture, const PictureArea& area, int scale,
                    const PixelRect& clip, StretchedPicture& out, CanvasPoint origin = {});

}  // namespace clb::raster
