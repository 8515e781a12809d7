// Saving the nine settings to the host's property store and restoring them.
//
// Writing stores every key every time, in alphabetical order, each value read at the moment it
// is written. Reading goes in an order of its own: the four colours of the children first, then
// the box colour through its accessor, the two Booleans and the picture directly, and the font
// last through its accessor, so that the one redraw that shows the restored settings comes when
// all of them are in place. Nothing here handles errors: a value that does not convert stops the
// restore at its key, and what was applied before it stays.
#include "control/CustomListBox.h"

namespace clb {
namespace {

constexpr Colour kDefaultBackColor = 0x00FFFFFF;
constexpr Integer kDefaultForeColor = 0;  // black, given as a 16-bit integer
constexpr Colour kDefaultScrollBarBackColor = 0x00C0C0C0;
constexpr Colour kDefaultScrollBarBorderColor = 0x00808080;
constexpr Colour kDefaultSelBoxColor = 0x00C0C000;

// The store keeps colours as signed 32-bit values with the colour's bit pattern.
PropertyValue ColourValue(Colour colour) {
  return static_cast<Long>(colour);
}
Colour ToColour(Long value) {
  return static_cast<Colour>(value);
}
Colour ReadColour(PropertyBag& PropBag, const std::string& name, const PropertyValue& fallback) {
  return ToColour(ToLongValue(PropBag.ReadProperty(name, fallback)));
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
  PropBag.WriteProperty("BackColor", ColourValue(TheList.BackColor()));
  PropBag.WriteProperty("FontInfo", FontValue(FontInfo()));
  PropBag.WriteProperty("ForeColor", ColourValue(TheList.ForeColor()));
  PropBag.WriteProperty("Graphical", BooleanValue{state_.Graphical});
  PropBag.WriteProperty("Picture", PictureValue(state_.Picture));
  PropBag.WriteProperty("ScrollBarBackColor", ColourValue(VScrollBar.BackColor()));
  PropBag.WriteProperty("ScrollBarBorderColor", ColourValue(VScrollBar.BorderColor()));
  PropBag.WriteProperty("SelBoxColor", ColourValue(state_.SelBoxColor));
  PropBag.WriteProperty("Sorted", BooleanValue{state_.Sorted});
}

void CustomListBox::ReadProperties(PropertyBag& PropBag) {
  TheList.SetBackColor(ReadColour(PropBag, "BackColor", ColourValue(kDefaultBackColor)));
  TheList.SetForeColor(ReadColour(PropBag, "ForeColor", kDefaultForeColor));
  VScrollBar.SetBackColor(
      ReadColour(PropBag, "ScrollBarBackColor", ColourValue(kDefaultScrollBarBackColor)));
  VScrollBar.SetBorderColor(
      ReadColour(PropBag, "ScrollBarBorderColor", ColourValue(kDefaultScrollBarBorderColor)));
  SetSelBoxColor(ReadColour(PropBag, "SelBoxColor", ColourValue(kDefaultSelBoxColor)));
  state_.Sorted = ToBooleanValue(PropBag.ReadProperty("Sorted", BooleanValue{kFalse}));
  state_.Graphical = ToBooleanValue(PropBag.ReadProperty("Graphical", BooleanValue{kTrue}));
  state_.Picture = ToPictureValue(PropBag.ReadProperty("Picture", Host.LoadPicture("")));
  FontRef restored_font = ToFontValue(PropBag.ReadProperty("FontInfo", UserControl.Font()));
  SetFontInfo(restored_font);

  // An empty or missing picture turns graphical mode off, whatever was stored; the list is not
  // redrawn for it, and what the font's redraw painted holds no tiles.
  if (HandleOf(UserControl.Picture()) == HandleOf(state_.Picture)) state_.Graphical = kFalse;
}

}  // namespace clb
