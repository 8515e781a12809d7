// Property and persistence members not built yet.
#include "control/CustomListBox.h"
#include "control/not_built_yet.h"

namespace clb {

// The throw ends the function, so no return value is needed and the caller gets no made-up setting
// to act on.
Boolean CustomListBox::Graphical() const {
  throw NotBuiltYet();
}
// Nothing is recorded before the throw, so a caller that catches it finds the setting unchanged.
void CustomListBox::SetGraphical(Boolean) {
  throw NotBuiltYet();
}
PictureRef CustomListBox::Picture() const {
  throw NotBuiltYet();
}
void CustomListBox::SetPicture(const PictureRef&) {
  throw NotBuiltYet();
}
FontRef CustomListBox::FontInfo() const {
  throw NotBuiltYet();
}
void CustomListBox::SetFontInfo(FontRef&) {
  throw NotBuiltYet();
}
Colour CustomListBox::SelBoxColor() const {
  throw NotBuiltYet();
}
void CustomListBox::SetSelBoxColor(Colour) {
  throw NotBuiltYet();
}
Colour CustomListBox::ForeColor() const {
  throw NotBuiltYet();
}
void CustomListBox::SetForeColor(Colour) {
  throw NotBuiltYet();
}
Colour CustomListBox::ScrollBarBorderColor() const {
  throw NotBuiltYet();
}
void CustomListBox::SetScrollBarBorderColor(Colour) {
  throw NotBuiltYet();
}
Colour CustomListBox::ScrollBarBackColor() const {
  throw NotBuiltYet();
}
void CustomListBox::SetScrollBarBackColor(Colour) {
  throw NotBuiltYet();
}
Colour CustomListBox::BackColor() const {
  throw NotBuiltYet();
}
void CustomListBox::SetBackColor(Colour) {
  throw NotBuiltYet();
}
Boolean CustomListBox::Sorted() const {
  throw NotBuiltYet();
}
void CustomListBox::SetSorted(Boolean) {
  throw NotBuiltYet();
}
// As a std::logic_error, the exception is also caught by handlers for std::exception.
void CustomListBox::InitProperties() {
  throw NotBuiltYet();
}
// Throws before asking the bag for a key, so no setting is restored halfway.
void CustomListBox::ReadProperties(PropertyBag&) {
  throw NotBuiltYet();
}
// No key is written before the throw, so this call leaves no partial set in the bag.
void CustomListBox::WriteProperties(PropertyBag&) {
  throw NotBuiltYet();
}

}  // namespace clb
