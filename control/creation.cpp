// What the control is made of and what it does when an instance is created.
//
// The constructor stands for the design data: the four children with the places and settings
// they have before any code runs (control/design.h holds them). Initialize then gives the control
// its font object and initial indices, measures the rows in the canvas's own font and lays the
// children out; it draws nothing, because the canvas gets its font only when the host assigns
// FontInfo. PlaceNew and Restore run the three steps in that order as one call.
#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"
#include "clb/resources/resources.h"

namespace clb {
namespace {

// A box or the shape, where the design puts it.
void Place(PlacedSurface& surface, const design::Place& place) {
  surface.SetLeft(place.Left);
  surface.SetTop(place.Top);
  surface.SetWidth(place.Width);
  surface.SetHeight(place.Height);
}

void PlaceChild(PictureBox& box, const design::Place& place) {
  box.SetScaleMode(design::kPixels);
  box.SetBorderStyle(design::kNoBorder);
  Place(box, place);
}

void DesignImageSizer(PictureBox& box) {
  PlaceChild(box, design::kImageSizer);
  box.SetVisible(kFalse);
  box.SetAutoSize(kTrue);
}

void DesignTheList(PictureBox& box) {
  PlaceChild(box, design::kTheList);
  box.SetBackColor(design::kListBackColor);
  box.SetForeColor(design::kListForeColor);
  box.SetAutoRedraw(kTrue);
}

void DesignScrollBox(PictureBox& box, HostServices& host) {
  PlaceChild(box, design::kScrollBox);
  box.SetBackColor(design::kThumbBackColor);
  box.SetForeColor(design::kThumbForeColor);
  box.SetPicture(host.LoadPictureData(ThumbPictureData()));
}

void DesignVScrollBar(Shape& shape) {
  Place(shape, design::kVScrollBar);
  shape.SetBackStyle(design::kOpaque);
  shape.SetBackColor(design::kTrackBackColor);
  shape.SetBorderColor(design::kTrackBorderColor);
}

}  // namespace

std::unique_ptr<CustomListBox> CustomListBox::PlaceNew(ControlSite& site) {
  auto control = std::make_unique<CustomListBox>(site);
  control->Initialize();
  control->InitProperties();
  return control;
}

std::unique_ptr<CustomListBox> CustomListBox::Restore(ControlSite& site, PropertyBag& PropBag) {
  auto control = std::make_unique<CustomListBox>(site);
  control->Initialize();
  control->ReadProperties(PropBag);
  return control;
}

CustomListBox::CustomListBox(ControlSite& site)
    : site_(site),
      UserControl(site.UserControl()),
      Host(site.Services()),
      ImageSizer(site.AddPictureBox("ImageSizer")),
      TheList(site.AddPictureBox("TheList")),
      ScrollBox(site.AddPictureBox("ScrollBox")),
      VScrollBar(site.AddShape("VScrollBar")) {
  UserControl.SetScaleMode(design::kPixels);
  DesignImageSizer(ImageSizer);
  DesignTheList(TheList);
  DesignScrollBox(ScrollBox, Host);
  DesignVScrollBar(VScrollBar);
}

void CustomListBox::Initialize() {
  const SelectionWatch watch(*this);
  state_.TheFont = Host.NewFont();
  TheList.SetTop(0);
  state_.TheFont->Name = design::kFontName;
  state_.TheFont->Size = design::kFontSize;
  state_.LastItem = -1;
  state_.LastImage = -1;
  state_.CurIndex = -1;
  state_.ShownIndex = -1;
  MeasureRows();
  Resize();
}

}  // namespace clb
