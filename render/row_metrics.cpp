// Row metrics: the height of one row from the canvas font, the canvas sized to hold every row,
// and whether the list needs its scroll bar. Measured afresh at every call, so a new font takes
// effect at the next drawing or hit test without any cache to keep in step.
#include <string>

#include "clb/control/CustomListBox.h"

namespace clb {
namespace {

// The text a row is measured by, made once rather than at every measuring.
const std::u16string kMeasuredText = u"M";

}  // namespace

void CustomListBox::MeasureRows() {
  // Row height: the height of "M" plus two free pixels under the text.
  state_.RowHeight = ToInteger(TheList.TextHeight(kMeasuredText) + 2);

  // Total height of all rows; the row height is already stored if this overflows.
  const Long total = CheckedMul32(CheckedAdd16(state_.LastItem, 1), state_.RowHeight);

  // A list fits only with one pixel to spare: a total equal to the inner height scrolls.
  const bool fits = double(UserControl.ScaleHeight()) - 1 >= double(total);
  if (fits) {
    // The canvas reaches the control's outer height in twips, well below the visible bottom,
    // so that it covers the whole visible height whatever its scroll offset.
    TheList.SetHeight(UserControl.Height());
    state_.Scrolling = kFalse;
  } else {
    TheList.SetHeight(ToSingle(CheckedAdd32(total, 1)));
    state_.Scrolling = kTrue;
  }
}

}  // namespace clb
