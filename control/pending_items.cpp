// Item store and sorting members not built yet.
#include "control/CustomListBox.h"
#include "control/not_built_yet.h"

namespace clb {

// Each member here throws as its first act, so the list stays as it was; arguments go unnamed
// because none is read.
void CustomListBox::AddItem(const std::u16string&, Integer) {
  throw NotBuiltYet();
}
void CustomListBox::AddImage(const PictureRef&) {
  throw NotBuiltYet();
}
void CustomListBox::SortTheList() {
  throw NotBuiltYet();
}
// Throws rather than giving 0, which a host would take for an empty list.
Integer CustomListBox::LCount() const {
  throw NotBuiltYet();
}
Integer CustomListBox::Listindex() const {
  throw NotBuiltYet();
}
std::u16string CustomListBox::List(Integer) const {
  throw NotBuiltYet();
}
void CustomListBox::RemoveItem(Integer) {
  throw NotBuiltYet();
}
void CustomListBox::Clear() {
  throw NotBuiltYet();
}

}  // namespace clb
