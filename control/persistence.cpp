// Saving the nine settings to the host's property store and restoring them.
//
// Writing stores every key every time, in alphabetical order, each value read at the moment it
// is written. Reading goes in an order of its own: the four colours of the children first, then
// the box colour through its accessor, the two Booleans and the picture directly, and the font
// last through its accessor, so that the one redraw that shows the restored settings comes when
// all of them are in place. Nothing here handles errors: a value that does not convert stops the
// restore at its key, and what was applied before it stays.
#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

// The store keeps colours as signed 32-bit values with the colour's bit pattern.
PropertyValue ColourValue(Colour colour) {
  return static_cast<Long>(colour);
}
Colour ToColour(Long value) {
  return static_cast<Colour>(value);
}
// A key of the store under the property's name.
void Write(PropertyBag& PropBag, PropertyId property, const PropertyValue& value) {
  PropBag.WriteProperty(PropertyName(property), value);
}
PropertyValue Read(PropertyBag& PropBag, PropertyId property, const PropertyValue& fallback) {
  return PropBag.ReadProperty(PropertyName(property), fallback);
}
Colour ReadColour(PropertyBag& PropBag, PropertyId property, const PropertyValue& fallback) {
  return ToColour(ToLongValue(Read(PropBag, property, fallback)));
}

// A reference to no object is stored as such.
PropertyValue PictureValue(const PictureRef& picture) {
  if (!picture) return NothingValue{};
  return picture;
}
PropertyValue FontValue(const FontRef& font) {
  if (!font) return NothingValue{};
  return font;
}

// A picture that is no object has no handle, as an empty picture has none.
Long HandleOf(const PictureRef& picture) {
  return picture ? picture->Handle() : 0;
}

}  // namespace

void CustomListBox::WriteProperties(PropertyBag& PropBag) {
  const SelectionWatch watch(*this);
  Write(PropBag, PropertyId::BackColor, ColourValue(TheList.BackColor()));
  Write(PropBag, PropertyId::FontInfo, FontValue(FontInfo()));
  Write(PropBag, PropertyId::ForeColor, ColourValue(TheList.ForeColor()));
  Write(PropBag, PropertyId::Graphical, BooleanValue{state_.Graphical});
  Write(PropBag, PropertyId::Picture, PictureValue(state_.Picture));
  Write(PropBag, PropertyId::ScrollBarBackColor, ColourValue(VScrollBar.BackColor()));
  Write(PropBag, PropertyId::ScrollBarBorderColor, ColourValue(VScrollBar.BorderColor()));
  Write(PropBag, PropertyId::SelBoxColor, ColourValue(state_.SelBoxColor));
  Write(PropBag, PropertyId::Sorted, BooleanValue{state_.Sorted});
}

void CustomListBox::ReadProperties(PropertyBag& PropBag) {
  const SelectionWatch watch(*this);
  TheList.SetBackColor(
      ReadColour(PropBag, PropertyId::BackColor, ColourValue(restore_default::kBackColor)));
  TheList.SetForeColor(ReadColour(PropBag, PropertyId::ForeColor, restore_default::kForeColor));
  VScrollBar.SetBackColor(ReadColour(PropBag, PropertyId::ScrollBarBackColor,
                                     ColourValue(restore_default::kScrollBarBackColor)));
  VScrollBar.SetBorderColor(ReadColour(PropBag, PropertyId::ScrollBarBorderColor,
                                       ColourValue(restore_default::kScrollBarBorderColor)));
  SetSelBoxColor(
      ReadColour(PropBag, PropertyId::SelBoxColor, ColourValue(restore_default::kSelBoxColor)));
  state_.Sorted =
      ToBooleanValue(Read(PropBag, PropertyId::Sorted, BooleanValue{restore_default::kSorted}));
  state_.Graphical = ToBooleanValue(
      Read(PropBag, PropertyId::Graphical, BooleanValue{restore_default::kGraphical}));
  state_.Picture = ToPictureValue(Read(PropBag, PropertyId::Picture, Host.LoadPicture("")));
  SetFontInfo(ToFontValue(Read(PropBag, PropertyId::FontInfo, UserControl.Font())));

  // An empty or missing picture turns graphical mode off, whatever was stored; the list is not
  // redrawn for it, and what the font's redraw painted holds no tiles.
  if (HandleOf(UserControl.Picture()) == HandleOf(state_.Picture)) state_.Graphical = kFalse;
}

}  // namespace clb
