// What the control is made of and what it does when an instance is created.
//
// The constructor stands for the design data: the four children with the places and settings
// they have before any code runs. Initialize then gives the control its font object and initial
// indices, measures the rows in the canvas's own font and lays the children out; it draws
// nothing, because the canvas gets its font only when the host assigns FontInfo.
#include "control/CustomListBox.h"
#include "host/colours.h"
#include "resources/resources.h"

namespace clb {
namespace {

constexpr Integer kPixels = 3;  // ScaleMode 3: every position and size in pixels
constexpr Integer kNoBorder = 0;
constexpr Integer kOpaque = 1;

void DesignImageSizer(PictureBox& box) {
  box.SetScaleMode(kPixels);
  box.SetBorderStyle(kNoBorder);
  box.SetLeft(128);
  box.SetTop(64);
  box.SetWidth(81);
  box.SetHeight(33);
  box.SetVisible(kFalse);
  box.SetAutoSize(kTrue);
}

void DesignTheList(PictureBox& box) {
  box.SetScaleMode(kPixels);
  box.SetBorderStyle(kNoBorder);
  box.SetLeft(4);
  box.SetTop(4);
  box.SetWidth(188);
  box.SetHeight(79);
  box.SetBackColor(0x00FFFFFF);
  box.SetForeColor(kSystemWindowTextColour);
  box.SetAutoRedraw(kTrue);
}

void DesignScrollBox(PictureBox& box, HostServices& host) {
  box.SetScaleMode(kPixels);
  box.SetBorderStyle(kNoBorder);
  box.SetLeft(219);
  box.SetTop(1);
  box.SetWidth(10);
  box.SetHeight(15);
  box.SetBackColor(kSystemWindowColour);
  box.SetForeColor(kSystemWindowTextColour);
  box.SetPicture(host.LoadPictureData(ThumbPictureData()));
}

void DesignVScrollBar(Shape& shape) {
  shape.SetLeft(216);
  shape.SetTop(0);
  shape.SetWidth(12);
  shape.SetHeight(105);
  shape.SetBackStyle(kOpaque);
  shape.SetBackColor(0x00C0C0C0);
  shape.SetBorderColor(0x00808080);
}

}  // namespace

CustomListBox::CustomListBox(ControlSite& site)
    : site_(site),
      UserControl(site.UserControl()),
      Host(site.Services()),
      ImageSizer(site.AddPictureBox("ImageSizer")),
      TheList(site.AddPictureBox("TheList")),
      ScrollBox(site.AddPictureBox("ScrollBox")),
      VScrollBar(site.AddShape("VScrollBar")) {
  UserControl.SetScaleMode(kPixels);
  DesignImageSizer(ImageSizer);
  DesignTheList(TheList);
  DesignScrollBox(ScrollBox, Host);
  DesignVScrollBar(VScrollBar);
}

void CustomListBox::Initialize() {
  state_.TheFont = Host.NewFont();
  TheList.SetTop(0);
  state_.TheFont->Name = "Verdana";
  state_.TheFont->Size = 7;
  state_.LastItem = -1;
  state_.LastImage = -1;
  state_.CurIndex = -1;
  state_.ShownIndex = -1;
  MeasureRows();
  Resize();
}

}  // namespace clb
