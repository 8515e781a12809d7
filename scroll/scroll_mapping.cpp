// Scroll mapping: the thumb's place on the track and the canvas's offset, each worked out from the
// other, and the two moves that step the selection and bring its row into view.
//
// The canvas offset is always derived from the thumb, never the other way round alone: placing
// the thumb for an offset rounds it to a whole pixel first and then moves the canvas from that
// pixel, so thumb and canvas always agree. The thumb to offset direction divides by the track
// span, the offset to thumb direction by one pixel less; an offset handed to PlaceThumb therefore
// lands a little short of itself: the whole pixel of the thumb decides.
//
// The thumb travels from 1 to the track span less one, so by the ratio alone its lowest place
// would leave the canvas two pixels' worth of that ratio short of the end: a few pixels in a
// short list, hundreds of rows in the longest, which no drag, press or key could show. The
// lowest place, and any place below it, therefore shows the last row at the bottom of a list
// that scrolls; every place above it maps by the ratio.
//
// Every size is read afresh from the surfaces at each call; nothing is cached. A surface is moved
// only when its place changes: an addition below the rows in view leaves thumb and canvas as they
// are, and so moves neither.
#include <cmath>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

// How far the rows reach past what the control shows, with the pixel a fitting list keeps spare:
// 1 or more exactly when the list scrolls (for a whole-pixel control height).
Long ScrollExtent(const ControlState& state, const UserControlSurface& control) {
  const Long rows_height = CheckedMul32(CheckedAdd16(state.LastItem, 1), state.RowHeight);
  return ToLong(double(rows_height) - (double(control.ScaleHeight()) - 1));
}

// The track's height and the thumb's, read once for a whole placing of thumb and canvas.
struct ThumbTrack {
  Single track;
  Single thumb;

  static ThumbTrack Of(const Shape& track, const PictureBox& thumb) {
    return {track.Height(), thumb.ScaleHeight()};
  }
  // Thumb pixels over which the canvas travels its whole extent, as the thumb drag sees them.
  Integer TrackSpan() const { return ToInteger(track - thumb); }
  // One pixel less than the track span: what an offset is divided by to place the thumb.
  Integer PlacementSpan() const { return ToInteger(track - thumb - 1); }
  // The lowest place of the thumb on the track.
  Single BottomOfTravel() const { return track - thumb - 1; }
  // The lowest place of the thumb as the thumb hands it over: rounded to a whole pixel.
  Long LowestPlace() const { return ToLong(BottomOfTravel()); }
};

// Moves a surface to `top` unless it is there already (the same single, -0 not taken for +0): a
// list that grows below the rows in view keeps its thumb and canvas where they are at every
// addition, and a host that redraws a moved surface then has nothing to redraw.
void MoveTopTo(PictureBox& surface, Single top) {
  const Single now = surface.Top();
  if (!(now == top && std::signbit(now) == std::signbit(top))) surface.SetTop(top);
}

// The list offset for a thumb position: each pixel of travel moves the canvas by the extent over
// the track span, and from the lowest place down a list that scrolls is at its end.
double OffsetForThumb(Long position, Long extent, Integer track_span, Long lowest_place) {
  if (extent > 0 && position >= lowest_place) return double(extent);
  // Position 1, the top of the travel, is offset 0.
  const Long travelled = CheckedSub32(position, kThumbTopOfTravel);
  const double ratio = double(extent) / double(track_span);
  return double(travelled) * ratio;
}

// The thumb pixel for an offset. With nothing to scroll (an extent of 0) every offset has the
// thumb at the top of its travel, where the canvas is not moved either.
Integer ThumbForOffset(Long offset, Long extent, Integer placement_span) {
  if (extent == 0) return Integer{kThumbTopOfTravel};
  const double ratio = double(extent) / double(placement_span);
  return ToInteger(double(offset) / ratio + 1);
}

// The canvas moved to the offset of a thumb position, with the track as read and the extent as
// worked out by the caller.
void MoveCanvasToThumb(PictureBox& canvas, Long position, const ThumbTrack& track, Long extent) {
  const Integer span = track.TrackSpan();
  const double offset = OffsetForThumb(position, extent, span, track.LowestPlace());
  // Subtracted from +0 so that the top of the travel leaves the canvas at 0, not at -0.
  MoveTopTo(canvas, ToSingle(0.0 - offset));
}

}  // namespace

void CustomListBox::ScrollToThumb(Long position) {
  MoveCanvasToThumb(TheList, position, ThumbTrack::Of(VScrollBar, ScrollBox),
                    ScrollExtent(state_, UserControl));
}

// The thumb's pixel is worked out once, and the canvas then moved from it with the same track and
// extent; neither is moved when it is where it should be.
void CustomListBox::PlaceThumb(Long offset) {
  const ThumbTrack track = ThumbTrack::Of(VScrollBar, ScrollBox);
  const Integer span = track.PlacementSpan();
  const Long extent = ScrollExtent(state_, UserControl);
  const Integer n = ThumbForOffset(offset, extent, span);

  // With the last row selected in a scrolling list, the thumb goes to the bottom of its travel
  // whatever the offset; otherwise to n, not held within the track.
  if (state_.CurIndex == state_.LastItem && IsTrue(state_.Scrolling)) {
    MoveTopTo(ScrollBox, track.BottomOfTravel());
  } else {
    MoveTopTo(ScrollBox, n);
  }

  MoveCanvasToThumb(TheList, ToLong(ScrollBox.Top()), track, extent);
}

// The selected row's top edge above the visible area scrolls the list up to it.
bool CustomListBox::ScrollUpToSelection() {
  const Long row_top = CheckedMul32(state_.CurIndex, state_.RowHeight);
  if (!(std::abs(double(TheList.Top())) > double(row_top))) return false;
  PlaceThumb(row_top);
  return true;
}

// The selected row's bottom edge below the visible area scrolls the list down to it.
bool CustomListBox::ScrollDownToSelection() {
  const Long row_bottom = CheckedMul32(CheckedAdd16(state_.CurIndex, 1), state_.RowHeight);
  const double shown_bottom = std::abs(double(TheList.Top())) + double(UserControl.ScaleHeight());
  if (!(shown_bottom < double(row_bottom))) return false;
  PlaceThumb(ToLong(double(row_bottom) - double(UserControl.ScaleHeight())));
  return true;
}

void CustomListBox::MoveUp() {
  const SelectionWatch watch(*this);
  if (state_.CurIndex == -1 || state_.CurIndex == 0) return;
  state_.CurIndex = CheckedSub16(state_.CurIndex, 1);
  ScrollUpToSelection();
  UpdateSelection();
}

void CustomListBox::MoveDown() {
  const SelectionWatch watch(*this);
  if (state_.CurIndex == -1 || state_.CurIndex == state_.LastItem) return;
  state_.CurIndex = CheckedAdd16(state_.CurIndex, 1);
  ScrollDownToSelection();
  UpdateSelection();
}

}  // namespace clb
