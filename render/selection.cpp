// The selection box: a solid band in SelBoxColor across the whole canvas under the selected row.
//
// Moving the selection repaints only the two rows concerned, however long the list: the new row
// is boxed and painted first, then the old row gets its background back (the plain colour, or the
// tiles composed off screen) and is painted again. Each band is one opaque fill or one opaque
// picture, so the canvas drops what it covers and its record does not grow with the moves.
#include "clb/control/CustomListBox.h"

namespace clb {
namespace {

struct Band {
  Long top;
  Long bottom;  // exclusive
};

// Row index covers top <= y < bottom: the + 1 is 16-bit, the products are 32-bit.
Band RowBand(Integer index, Long RowHeight) {
  return {CheckedMul32(index, RowHeight), CheckedMul32(CheckedAdd16(index, 1), RowHeight)};
}

}  // namespace

void CustomListBox::UpdateSelection() {
  // Nothing to draw for an index outside the list, or for the row that has the box already.
  if (state_.CurIndex > state_.LastItem || state_.CurIndex < 0 ||
      state_.CurIndex == state_.ShownIndex) {
    return;
  }

  // Box the new row: its band, filled across the whole canvas.
  const Band boxed = RowBand(state_.CurIndex, state_.RowHeight);
  FillBox(TheList.hDC(), 0, boxed.top, ToLong(TheList.ScaleWidth()), boxed.bottom,
          state_.SelBoxColor);

  // Its picture and text over the box.
  PaintItem(state_.CurIndex);

  // The row that carried the box until now gets its background back, then its item.
  if (state_.ShownIndex != -1) {
    const Band old = RowBand(state_.ShownIndex, state_.RowHeight);
    if (IsTrue(state_.Graphical)) {
      RestoreBackground(old.top, ToLong(TheList.ScaleWidth()), old.bottom);
    } else {
      FillBox(TheList.hDC(), 0, old.top, ToLong(TheList.ScaleWidth()), old.bottom,
              TheList.BackColor());
    }
    PaintItem(state_.ShownIndex);
  }

  // The new row carries the box now.
  state_.ShownIndex = state_.CurIndex;
}

void FillBox(DeviceContext& hDC, Long left, Long top, Long right, Long bottom, Colour colour) {
  // A pen for the outline and a brush for the inside, in the one colour.
  const Long pen = hDC.CreatePen(kPenSolid, 1, colour);
  const Long brush = hDC.CreateSolidBrush(colour);
  // Both selected into the device.
  const Long oldPen = hDC.SelectObject(pen);
  const Long oldBrush = hDC.SelectObject(brush);
  // The rectangle covers left <= x < right, top <= y < bottom: the device leaves out the right and
  // bottom.
  hDC.Rectangle(left, top, right, bottom);
  // The device as it was, and nothing kept.
  hDC.SelectObject(oldPen);
  hDC.SelectObject(oldBrush);
  hDC.DeleteObject(pen);
  hDC.DeleteObject(brush);
}

}  // namespace clb
