// The nine properties and the settings of a newly placed control.
//
// Four properties live in the state record, four colours live on the children themselves (the
// child's own setting is the value, so there is no copy to fall out of step), and the font lives
// in TheFont and is handed on to the canvas. Every write stores the value as given, repaints the
// whole list when the value changes how rows are drawn, and then tells the host that the setting
// has changed. No write compares the new value with the old one.
#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {

Boolean CustomListBox::Graphical() const {
  return state_.Graphical;
}

void CustomListBox::SetGraphical(Boolean TheOpinion) {
  const SelectionWatch watch(*this);
  state_.Graphical = TheOpinion;
  Redraw();
  UserControl.PropertyChanged(PropertyName(PropertyId::Graphical));
}

PictureRef CustomListBox::Picture() const {
  return state_.Picture;
}

void CustomListBox::SetPicture(const PictureRef& LaPic) {
  const SelectionWatch watch(*this);
  state_.Picture = LaPic;
  Redraw();
  UserControl.PropertyChanged(PropertyName(PropertyId::Picture));
}

FontRef CustomListBox::FontInfo() const {
  return state_.TheFont;
}

void CustomListBox::SetFontInfo(const FontRef& NewFont) {
  const SelectionWatch watch(*this);
  state_.TheFont = NewFont;
  TheList.SetFont(NewFont);
  Redraw();
  UserControl.PropertyChanged(PropertyName(PropertyId::FontInfo));
}

Colour CustomListBox::SelBoxColor() const {
  return state_.SelBoxColor;
}

void CustomListBox::SetSelBoxColor(Colour NewColor) {
  const SelectionWatch watch(*this);
  state_.SelBoxColor = NewColor;
  Redraw();
  UserControl.PropertyChanged(PropertyName(PropertyId::SelBoxColor));
}

Colour CustomListBox::ForeColor() const {
  return TheList.ForeColor();
}

void CustomListBox::SetForeColor(Colour NewColor) {
  const SelectionWatch watch(*this);
  TheList.SetForeColor(NewColor);
  Redraw();
  UserControl.PropertyChanged(PropertyName(PropertyId::ForeColor));
}

Colour CustomListBox::ScrollBarBorderColor() const {
  return VScrollBar.BorderColor();
}

void CustomListBox::SetScrollBarBorderColor(Colour NewColor) {
  const SelectionWatch watch(*this);
  VScrollBar.SetBorderColor(NewColor);
  UserControl.PropertyChanged(PropertyName(PropertyId::ScrollBarBorderColor));
}

Colour CustomListBox::ScrollBarBackColor() const {
  return VScrollBar.BackColor();
}

void CustomListBox::SetScrollBarBackColor(Colour NewColor) {
  const SelectionWatch watch(*this);
  VScrollBar.SetBackColor(NewColor);
  UserControl.PropertyChanged(PropertyName(PropertyId::ScrollBarBackColor));
}

Colour CustomListBox::BackColor() const {
  return TheList.BackColor();
}

// The rows take the new colour at the next redraw; until then the canvas keeps what it shows.
void CustomListBox::SetBackColor(Colour NewColor) {
  const SelectionWatch watch(*this);
  TheList.SetBackColor(NewColor);
  UserControl.PropertyChanged(PropertyName(PropertyId::BackColor));
}

Boolean CustomListBox::Sorted() const {
  return state_.Sorted;
}

// Only records the choice: the list is sorted at the next AddItem.
void CustomListBox::SetSorted(Boolean TheOpinion) {
  const SelectionWatch watch(*this);
  state_.Sorted = TheOpinion;
  UserControl.PropertyChanged(PropertyName(PropertyId::Sorted));
}

// The canvas gets the font made by Initialize, which redraws the list and sends the one notice;
// the box colour is stored without either.
void CustomListBox::InitProperties() {
  const SelectionWatch watch(*this);
  SetFontInfo(state_.TheFont);
  state_.SelBoxColor = design::kSelBoxColor;
}

}  // namespace clb
