// The tiled background of graphical mode: Picture repeated in a grid anchored at the canvas's
// top-left corner, so that the tiles scroll with the rows.
//
// A full redraw lays the whole grid. A row that loses the selection gets its band back from
// pieces of the tile, composed off screen on the hidden ImageSizer and placed on the canvas as
// one finished picture, so the canvas takes one opaque paint for the band and drops what it
// covered. The hidden box is handed back with an empty picture and AutoRedraw off after each use.
//
// TileBackground never passes a failure on: each step that fails is dropped and the next step
// runs. A counted loop whose bound could not be formed, or whose step is not positive, would
// never pass its bound, so these end the tiling instead:
//  - a bound that cannot be formed (the canvas size cannot be read, or is not a number, or lies
//    below the 16-bit range) ends the tiling at that point, and no further tile is painted;
//  - a canvas size above 32767 is not such a case: the bound is taken as 32767, the grid is laid
//    as far as the 16-bit counters reach, and the counter's overflow then ends the column, or the
//    tiling, as it always does;
//  - a tile width or height of 0 or less (a picture without an image, a tile never measured) ends
//    the tiling before any tile is painted.
// RestoreBackground passes its failures on; for the same reason a tile 0 or fewer pixels wide
// lays no pieces there.
#include <algorithm>

#include "clb/control/CustomListBox.h"
#include "clb/core/errors.h"

namespace clb {
namespace {

// The 16-bit counters of the grid reach this far.
constexpr double kLastCoordinate = 32767;

// A loop bound from a canvas size; see the file comment for sizes past the 16-bit range.
Integer GridBound(Single size) {
  return ToInteger(std::min(double(size), kLastCoordinate));
}

// One step in continue-on-error mode: a run-time error is dropped. Says whether the step
// succeeded.
template <typename Step>
bool StepSucceeded(Step&& step) {
  try {
    step();
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// A division in double precision that fails as the host's does: 0 / 0 with the overflow error,
// anything else over 0 with division by zero.
double Divide(double numerator, double denominator) {
  if (denominator == 0) {
    if (numerator == 0) RaiseOverflow();
    RaiseDivisionByZero();
  }
  return numerator / denominator;
}

}  // namespace

void CustomListBox::MeasureTile() {
  // Being auto-sizing, ImageSizer takes the picture's size.
  ImageSizer.SetPicture(state_.Picture);
  // The tile's size is the measuring box's inner size.
  state_.TileWidth = ToInteger(ImageSizer.ScaleWidth());
  state_.TileHeight = ToInteger(ImageSizer.ScaleHeight());
  // The measuring box is handed back empty.
  ImageSizer.SetPicture(Host.LoadPicture(""));
}

void CustomListBox::TileBackground() {
  Integer X = 0;
  Integer Y = 0;
  Integer columnBound = 0;
  Integer columnStep = 0;
  Integer rowBound = 0;
  Integer rowStep = 0;

  // Measure the tile: a failure ends MeasureTile where it occurs; the tiling goes on with what it
  // left.
  StepSucceeded([&] { MeasureTile(); });

  // The column loop's head: bound and step taken once, X from 0 while X <= bound.
  if (!StepSucceeded([&] { columnBound = GridBound(TheList.ScaleWidth()); })) return;
  columnStep = state_.TileWidth;
  if (columnStep <= 0) return;
  X = 0;
  if (X > columnBound) return;

  for (;;) {
    // The row loop's head, anew for every column.
    if (!StepSucceeded([&] { rowBound = GridBound(TheList.ScaleHeight()); })) return;
    rowStep = state_.TileHeight;
    if (rowStep <= 0) return;
    Y = 0;

    while (Y <= rowBound) {
      // One tile at its own size; a paint that fails is skipped.
      StepSucceeded([&] { TheList.PaintPicture(state_.Picture, ToSingle(X), ToSingle(Y)); });
      // Next row; an overflow drops the rest of the column.
      if (!StepSucceeded([&] { Y = CheckedAdd16(Y, rowStep); })) break;
    }

    // Next column; an overflow ends the tiling.
    if (!StepSucceeded([&] { X = CheckedAdd16(X, columnStep); })) return;
    if (X > columnBound) return;
  }
}

void CustomListBox::RestoreBackground(const Long& BandTop, const Long& BandRight,
                                      const Long& BandBottom) {
  const Integer TW = state_.TileWidth;
  const Integer TH = state_.TileHeight;

  // The first tile row touched, and the one in which the band's bottom edge falls.
  const Integer a = FloorToInteger(Divide(BandTop, TH));
  const Integer b = FloorToInteger(Divide(BandBottom, TH));

  // A blank band as wide as the canvas, drawn persistently.
  ImageSizer.Cls();
  ImageSizer.SetAutoRedraw(kTrue);
  ImageSizer.SetWidth(TheList.ScaleWidth());
  ImageSizer.SetHeight(ToSingle(CheckedSub32(BandBottom, BandTop)));

  // How far into tile row a the band begins.
  const Long d = CheckedSub32(BandTop, CheckedMul16(TH, a));

  // The pieces, one column loop per row of pieces: each piece is TW wide, copied unscaled
  // from (0, y2) of the tile to (X, y1) of the band, h high.
  const auto pieces = [&](Long y1, Long h, Long y2) {
    const Integer bound = ToInteger(BandRight);
    const Integer step = TW;
    if (step <= 0) return;
    for (Integer X = 0; X <= bound; X = CheckedAdd16(X, step)) {
      ImageSizer.PaintPicture(state_.Picture, ToSingle(X), ToSingle(y1), TW, ToInteger(h), 0,
                              ToInteger(y2), TW, ToInteger(h));
    }
  };
  if (a == b) {
    // Within one tile row: e - d is the band's height.
    const Long e = CheckedSub32(BandBottom, CheckedMul16(TH, b));
    pieces(0, CheckedSub32(e, d), d);
  } else {
    // First row: the rest of tile row a.
    pieces(0, CheckedSub32(TH, d), d);
    // Middle rows: whole tiles.
    const Integer lastMiddle = CheckedSub16(CheckedSub16(b, a), 2);
    for (Integer R = 0; R <= lastMiddle; R = CheckedAdd16(R, 1)) {
      pieces(CheckedAdd32(CheckedSub32(TH, d), CheckedMul16(R, TH)), TH, 0);
    }
    // Last row: the top of tile row b, down to the band's bottom.
    const Long e = CheckedSub32(BandBottom, CheckedMul16(TH, b));
    const Integer rowsAbove = CheckedSub16(CheckedSub16(b, a), 1);
    pieces(CheckedAdd32(CheckedSub32(TH, d), CheckedMul16(rowsAbove, TH)), e, 0);
  }

  // The composed band becomes the box's picture; persistent drawing off again.
  ImageSizer.SetPicture(ImageSizer.Image());
  ImageSizer.SetAutoRedraw(kFalse);

  // The band onto the canvas in one paint, at its own size.
  TheList.PaintPicture(ImageSizer.Picture(), 0, ToSingle(BandTop));

  // The measuring box is handed back empty.
  ImageSizer.SetPicture(Host.LoadPicture(""));
}

}  // namespace clb
