/// \file
/// Tiled painting: a capability that a host's picture box may offer beside the drawing calls that
/// every box gives. A tiled background is tens of thousands of copies of one picture, each one
/// call; a box that offers this takes the whole grid, or a band cut from it, as one call, and says
/// beforehand whether the copies of a picture would be painted or refused, so that a caller
/// neither makes thousands of calls that each succeed alike nor thousands that each fail alike. A
/// box that does not offer it gets the copies one by one; the pixels are the same either way.
#pragma once

#include <limits>

#include "clb/core/numbers.h"
#include "clb/host/picture.h"

namespace clb {

/// A grid of copies of one picture at its own size: Columns columns, StepX pixels apart from
/// x = Left, each of Rows copies StepY pixels apart from y = Top, every copy cut to the rows
/// ClipTop <= y < ClipBottom (by default no row is cut).
struct TileRun {
  Long Left = 0;     ///< the x of the first column's copies
  Long Top = 0;      ///< the y of each column's first copy
  Long StepX = 0;    ///< from one column to the next, in pixels
  Long StepY = 0;    ///< from one copy to the next down a column, in pixels
  Long Columns = 0;  ///< how many columns
  Long Rows = 0;     ///< how many copies in each column
  Long ClipTop = std::numeric_limits<Long>::min();     ///< the first row a copy may paint
  Long ClipBottom = std::numeric_limits<Long>::max();  ///< the row below the last it may paint
};

/// How a box would end the paints of a picture at its own size, or of an unscaled part of it.
enum class TilePaints {
  Unknown,  ///< some might fail: the caller paints copy by copy
  Succeed,  ///< every one succeeds
  Fail,     ///< every one fails, each with the same error, and changes nothing
};

/// The capability itself, offered by a picture box through PictureBox::Tiled().
class TiledCanvas {
 public:
  virtual ~TiledCanvas() = default;
  /// How every paint of the picture at its own size, or of an unscaled part of it, would end.
  virtual TilePaints PaintsOf(const PictureRef& picture) const = 0;
  /// Paints the run's copies, column by column and each column from the top, with exactly the
  /// pixels of painting each (cut to the run's rows) by the box's own calls. Asked only for a
  /// picture whose paints succeed.
  virtual void PaintTiles(const PictureRef& picture, const TileRun& run) = 0;
};

}  // namespace clb
