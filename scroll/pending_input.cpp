// Scrolling and input members not built yet.
#include "control/CustomListBox.h"
#include "control/not_built_yet.h"

namespace clb {

void CustomListBox::HandleArrowKey(Integer) {
  throw NotBuiltYet();
}
void CustomListBox::UserControl_KeyDown(Integer&, Integer&) {
  throw NotBuiltYet();
}
void CustomListBox::UserControl_MouseDown(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_Click() {
  throw NotBuiltYet();
}
void CustomListBox::TheList_DblClick() {
  throw NotBuiltYet();
}
void CustomListBox::TheList_KeyDown(Integer&, Integer&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_KeyPress(Integer&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_KeyUp(Integer&, Integer&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_MouseDown(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_MouseMove(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void CustomListBox::TheList_MouseUp(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void CustomListBox::ScrollBox_KeyDown(Integer&, Integer&) {
  throw NotBuiltYet();
}
void CustomListBox::ScrollBox_MouseDown(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void CustomListBox::ScrollBox_MouseMove(Integer&, Integer&, Single&, Single&) {
  throw NotBuiltYet();
}
void Pause(HostServices&, double) {
  throw NotBuiltYet();
}

}  // namespace clb
