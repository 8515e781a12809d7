// Layout on resize: canvas, track and thumb follow the control's size, the rows are measured for
// the new height, and the list is repainted only when the control has grown, since a shrinking
// control shows a part of what the canvas already holds.
#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

// At this size or less a direction keeps its previous layout.
constexpr Single kSmallestLaidOut = 50;

// Strictly greater, the unrounded inner size against the whole number stored before, as doubles.
bool GrewBeyond(Single size, Long last) {
  return last != 0 && double(size) > double(last);
}

}  // namespace

void CustomListBox::Resize() {
  const SelectionWatch watch(*this);
  UserControl.SetScaleMode(design::kPixels);

  const Single W = UserControl.ScaleWidth();
  if (W > kSmallestLaidOut) {
    TheList.SetWidth(W - VScrollBar.Width() - 1);
    TheList.SetLeft(0);
    VScrollBar.SetLeft(TheList.Width() + 1);
    ScrollBox.SetLeft(VScrollBar.Left() + 1);
  }

  const Single H = UserControl.ScaleHeight();
  if (H > kSmallestLaidOut) VScrollBar.SetHeight(H);

  MeasureRows();

  // The width is tested first; when it holds, the height is not looked at.
  if (GrewBeyond(W, state_.LastWidth) || GrewBeyond(H, state_.LastHeight)) Redraw();

  state_.LastWidth = ToLong(W);
  state_.LastHeight = ToLong(H);
}

}  // namespace clb
