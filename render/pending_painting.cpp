// Painting members not built yet.
#include "control/CustomListBox.h"
#include "control/not_built_yet.h"

namespace clb {

void CustomListBox::Redraw() {
  throw NotBuiltYet();
}
// The index goes unnamed because it is never read: any value, in range or not, ends in the same
// throw.
void CustomListBox::PaintItem(Integer) {
  throw NotBuiltYet();
}
void CustomListBox::UpdateSelection() {
  throw NotBuiltYet();
}
void CustomListBox::MeasureTile() {
  throw NotBuiltYet();
}
void CustomListBox::TileBackground() {
  throw NotBuiltYet();
}
void CustomListBox::RestoreBackground(const Long&, const Long&, const Long&) {
  throw NotBuiltYet();
}
// Not a member, so it has no list state to change; it throws before the device is touched.
void FillBox(DeviceContext&, Long, Long, Long, Long, Colour) {
  throw NotBuiltYet();
}

}  // namespace clb
