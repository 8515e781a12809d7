// The tiled background of graphical mode: Picture repeated in a grid anchored at the canvas's
// top-left corner, so that the tiles scroll with the rows.
//
// A full redraw lays the whole grid. A row that loses the selection gets its band back from
// pieces of the tile, composed off screen on the hidden ImageSizer and placed on the canvas as
// one finished picture, so the canvas takes one opaque paint for the band and drops what it
// covered. The hidden box is handed back with an empty picture and AutoRedraw off after each use.
//
// Both loops are first run without painting, with the same 16-bit counters and the same checked
// arithmetic, to find which copies they paint and where they end. A box that offers tiled
// painting and says it can paint the picture takes those copies as one call; one that says every
// paint of it fails (a picture without an image) is spared the calls, whose failures the tiling
// would drop; any other box gets the copies one by one, in the loops' order. Either way the
// pixels, the calls' effects and the errors are those of the loops painting as they go.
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
#include <exception>
#include <optional>
#include <vector>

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

// How a box would end the paints of the picture: asked of a box that offers tiled painting, and
// unknown for any other.
TilePaints PaintsOn(PictureBox& box, const PictureRef& picture) {
  TiledCanvas* const tiled = box.Tiled();
  TilePaints paints = TilePaints::Unknown;
  if (tiled) StepSucceeded([&] { paints = tiled->PaintsOf(picture); });
  return paints;
}

// The copies the tiling paints: the steps of its loops and, for each column it reaches, how many
// copies its row loop paints. The columns are nearly always alike, so those as long as the first
// are only counted, and a column's copies are listed only from the first one that differs: the
// plan of an ordinary grid takes no memory of its own.
struct TilingPlan {
  Integer columnStep = 0;
  Integer rowStep = 0;
  Long evenColumns = 0;
  Long firstCopies = 0;
  std::vector<Long> laterCopies;

  void AddColumn(Long copies) {
    if (laterCopies.empty() && (evenColumns == 0 || copies == firstCopies)) {
      firstCopies = copies;
      ++evenColumns;
    } else {
      laterCopies.push_back(copies);
    }
  }
  Long Columns() const { return evenColumns + Long(laterCopies.size()); }
  Long CopiesOf(Long column) const {
    return column < evenColumns ? firstCopies : laterCopies[std::size_t(column - evenColumns)];
  }
  // Every column as tall as the first: one grid.
  bool IsGrid() const { return laterCopies.empty(); }
  TileRun Run() const {
    TileRun run;
    run.StepX = columnStep;
    run.StepY = rowStep;
    run.Columns = Columns();
    run.Rows = firstCopies;
    return run;
  }
};

// The copies of a row loop from 0 in steps of `step` (positive) while within `bound`. The counter
// overflows only past 32767, where the bound would end the loop anyway.
Long CopiesWithin(Integer bound, Integer step) {
  return bound < 0 ? 0 : bound / step + 1;
}

// The tiling's loops as they run after MeasureTile, without painting: which columns they reach,
// how many copies each, and where a bound that cannot be formed or a step that never advances
// ends them (see the file comment).
TilingPlan PlanTiling(PictureBox& list, const ControlState& state) {
  TilingPlan plan;
  Integer X = 0;
  Integer columnBound = 0;

  // The column loop's head: bound and step taken once, X from 0 while X <= bound.
  if (!StepSucceeded([&] { columnBound = GridBound(list.ScaleWidth()); })) return plan;
  plan.columnStep = state.TileWidth;
  if (plan.columnStep <= 0 || X > columnBound) return plan;

  // The row bound as last formed, and the height it was formed from.
  Integer rowBound = 0;
  std::optional<Single> boundHeight;
  for (;;) {
    // The row loop's head, anew for every column; a height as before gives the bound as before.
    if (!StepSucceeded([&] {
          const Single height = list.ScaleHeight();
          if (boundHeight == height) return;
          rowBound = GridBound(height);
          boundHeight = height;
        })) {
      return plan;
    }
    plan.rowStep = state.TileHeight;
    if (plan.rowStep <= 0) return plan;
    // The column's copies; the row counter's overflow drops the rest of the column.
    plan.AddColumn(CopiesWithin(rowBound, plan.rowStep));

    // Next column; an overflow ends the tiling.
    if (!StepSucceeded([&] { X = CheckedAdd16(X, plan.columnStep); })) return plan;
    if (X > columnBound) return plan;
  }
}

// The plan's copies one call each, column by column and down each column; a paint that fails is
// skipped.
void PaintTileByTile(PictureBox& list, const PictureRef& picture, const TilingPlan& plan) {
  for (Long column = 0; column < plan.Columns(); ++column) {
    const Single X = ToSingle(double(column) * plan.columnStep);
    for (Long row = 0; row < plan.CopiesOf(column); ++row) {
      StepSucceeded([&] { list.PaintPicture(picture, X, ToSingle(double(row) * plan.rowStep)); });
    }
  }
}

// A row of pieces of a band: `count` pieces TW apart from x 0, each the part at (0, y2) of the
// tile, TW wide and h high, copied unscaled to y1 of the band.
struct PieceRow {
  Single y1;
  Integer h, y2;
  Long count;
};

// Whether the rows of pieces are the copies of one tile grid cut to the band: every row as many
// pieces; the first from tile row y2 down to the tile's bottom at the band's top, the next ones
// from the tile's top, each where the row above ended with the tile's bottom. Such pieces are the
// tile's copies with their top-left corner at (0, -y2 of the first), cut to the band's rows from
// 0 to the last piece's bottom.
std::optional<TileRun> AsTileRun(const std::vector<PieceRow>& rows, Integer TW, Integer TH) {
  if (rows.empty() || TW <= 0 || TH <= 0 || rows.front().y1 != 0) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PieceRow& row = rows[i];
    if (row.count != rows.front().count || row.h < 0 || row.y2 < 0 || row.y2 + row.h > TH) {
      return std::nullopt;
    }
    if (i == 0) continue;
    const PieceRow& above = rows[i - 1];
    if (row.y2 != 0 || above.y2 + above.h != TH || row.y1 != above.y1 + above.h) {
      return std::nullopt;
    }
  }
  TileRun run;
  run.Top = -rows.front().y2;
  run.StepX = TW;
  run.StepY = TH;
  run.Columns = rows.front().count;
  run.Rows = Long(rows.size());
  run.ClipTop = 0;
  run.ClipBottom = Long(rows.back().y1) + rows.back().h;
  return run;
}

// The band's pieces onto the composing box: one tiled paint when the box can paint the tile and
// the pieces are a cut of its grid, else one paint each, row by row and from the left.
void PaintPieces(PictureBox& box, const PictureRef& tile, const std::vector<PieceRow>& rows,
                 Integer TW, Integer TH) {
  TiledCanvas* const tiled = box.Tiled();
  if (tiled && tile && tile->Width() == TW && tile->Height() == TH &&
      PaintsOn(box, tile) == TilePaints::Succeed) {
    if (const std::optional<TileRun> run = AsTileRun(rows, TW, TH)) {
      tiled->PaintTiles(tile, *run);
      return;
    }
  }
  for (const PieceRow& row : rows) {
    for (Long i = 0; i < row.count; ++i) {
      box.PaintPicture(tile, ToSingle(double(i) * TW), row.y1, TW, row.h, 0, row.y2, TW, row.h);
    }
  }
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
  // Measure the tile: a failure ends MeasureTile where it occurs; the tiling goes on with what it
  // left.
  StepSucceeded([&] { MeasureTile(); });

  // Where the loops go, then the copies they paint.
  const TilingPlan plan = PlanTiling(TheList, state_);
  if (plan.Columns() == 0) return;
  const TilePaints paints = PaintsOn(TheList, state_.Picture);
  // Each paint would fail, and its failure be dropped.
  if (paints == TilePaints::Fail) return;
  if (paints == TilePaints::Succeed && plan.IsGrid()) {
    StepSucceeded([&] { TheList.Tiled()->PaintTiles(state_.Picture, plan.Run()); });
    return;
  }
  PaintTileByTile(TheList, state_.Picture, plan);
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
  // from (0, y2) of the tile to (X, y1) of the band, h high. The loops paint nothing themselves:
  // the pieces they reach are painted before the error that ends them, if any, is raised.
  std::vector<PieceRow> laid;
  const auto pieces = [&](Long y1, Long h, Long y2) {
    const Integer bound = ToInteger(BandRight);
    const Integer step = TW;
    if (step <= 0) return;
    for (Integer X = 0; X <= bound; X = CheckedAdd16(X, step)) {
      const PieceRow piece{ToSingle(y1), ToInteger(h), ToInteger(y2), 1};
      if (X == 0) {
        laid.push_back(piece);
      } else {
        ++laid.back().count;
      }
    }
  };
  std::exception_ptr ended;
  try {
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
  } catch (const RuntimeError&) {
    ended = std::current_exception();
  }
  PaintPieces(ImageSizer, state_.Picture, laid, TW, TH);
  if (ended) std::rethrow_exception(ended);

  // The composed band becomes the box's picture; persistent drawing off again.
  ImageSizer.SetPicture(ImageSizer.Image());
  ImageSizer.SetAutoRedraw(kFalse);

  // The band onto the canvas in one paint, at its own size.
  TheList.PaintPicture(ImageSizer.Picture(), 0, ToSingle(BandTop));

  // The measuring box is handed back empty.
  ImageSizer.SetPicture(Host.LoadPicture(""));
}

}  // namespace clb
