// CustomListBox: an owner-drawn, single-selection list box. It draws every row, picture, the
// selection box and the background itself on one tall list canvas, and carries its own flat
// scroll bar: a track shape and a picture thumb.
//
// The canvas is as tall as all rows together and keeps what is drawn on it, so the control
// scrolls by moving the canvas up and never repaints for it; moving the selection repaints the
// two rows concerned; a full redraw runs only after the items, most properties or the size change.
//
// The control is one class. Its members are defined by subsystem: the state, item store, sorting,
// properties and persistence in control/, row metrics and painting in render/, layout, scrolling
// and input in scroll/. It knows its host only through the interfaces in host/.
#pragma once

#include <memory>
#include <string>

#include "control/shared_array.h"
#include "host/property_bag.h"
#include "host/site.h"

namespace clb {

class GroupedOrder;

// The one record of every instance. Every field starts as zero, false or empty; Initialize then
// sets the values that need it.
struct ControlState {
  SharedArray<std::u16string> Items;  // item texts, in list order; no storage at first
  Integer LastItem = 0;               // index of the last item; -1 when the list is empty
  Boolean Sorted = kFalse;            // sort after each added item
  Integer CurIndex = 0;               // the selected index, -1 for none; may lie past LastItem
  Integer ShownIndex = 0;             // the row that carries the selection box, -1 for none
  Long RowHeight = 0;                 // pixels; taken from the canvas font
  Colour SelBoxColor = 0;             // colour of the selection box
  Boolean Scrolling = kFalse;         // the rows do not all fit, so thumb and track are live
  Integer DragY = 0;                  // screen y of the cursor at the last press on the thumb
  Integer DragTop = 0;                // thumb position at that press
  PictureRef Picture;                 // the background tile; null is "no object"
  Boolean Graphical = kFalse;         // tile Picture behind the rows
  Integer TileWidth = 0;              // width of the tile as last measured
  Integer TileHeight = 0;             // height of the tile as last measured
  SharedArray<PictureRef> Images;     // pictures added by AddImage, shared with the caller
  Integer LastImage = 0;              // index of the last picture; -1 when there is none
  SharedArray<Integer> ItemImages;    // per item, its index into Images; -1 for no picture
  FontRef TheFont;                    // the object behind FontInfo
  Long LastWidth = 0;                 // inner width at the end of the previous resize handling
  Long LastHeight = 0;                // inner height likewise
  // The order the last sort laid over Items and ItemImages; a later sort that finds it still laid
  // over both places only the item added since. Weak, so a dropped order is not kept alive.
  std::weak_ptr<const GroupedOrder> SortOrder;
};

class CustomListBox {
 public:
  // Makes the control's four children on the site, with their design settings. The host then
  // runs Initialize, and after it InitProperties or ReadProperties.
  explicit CustomListBox(ControlSite& site);
  CustomListBox(const CustomListBox&) = delete;
  CustomListBox& operator=(const CustomListBox&) = delete;

  // Notifications of the control's own surface.
  void Initialize();
  void InitProperties();
  void ReadProperties(PropertyBag& PropBag);
  void WriteProperties(PropertyBag& PropBag);
  void Resize();
  void UserControl_KeyDown(Integer& KeyCode, Integer& Shift);
  void UserControl_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);

  // Input of the list canvas; each is passed on to the host as the control's event.
  void TheList_Click();
  void TheList_DblClick();
  void TheList_KeyDown(Integer& KeyCode, Integer& Shift);
  void TheList_KeyPress(Integer& KeyAscii);
  void TheList_KeyUp(Integer& KeyCode, Integer& Shift);
  void TheList_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);
  void TheList_MouseMove(Integer& Button, Integer& Shift, Single& x, Single& y);
  void TheList_MouseUp(Integer& Button, Integer& Shift, Single& x, Single& y);

  // Input of the thumb.
  void ScrollBox_KeyDown(Integer& KeyCode, Integer& Shift);
  void ScrollBox_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);
  void ScrollBox_MouseMove(Integer& Button, Integer& Shift, Single& x, Single& y);

  // The nine properties, in the order of the interface.
  Boolean Graphical() const;
  void SetGraphical(Boolean TheOpinion);
  PictureRef Picture() const;
  void SetPicture(const PictureRef& LaPic);
  FontRef FontInfo() const;
  void SetFontInfo(FontRef& NewFont);
  Colour SelBoxColor() const;
  void SetSelBoxColor(Colour NewColor);
  Colour ForeColor() const;
  void SetForeColor(Colour NewColor);
  Colour ScrollBarBorderColor() const;
  void SetScrollBarBorderColor(Colour NewColor);
  Colour ScrollBarBackColor() const;
  void SetScrollBarBackColor(Colour NewColor);
  Colour BackColor() const;
  void SetBackColor(Colour NewColor);
  Boolean Sorted() const;
  void SetSorted(Boolean TheOpinion);

  // The methods.
  void AddItem(const std::u16string& NewItem, Integer PictureIndex = -1);
  void AddImage(const PictureRef& LaPic);
  void SortTheList();
  Integer LCount() const;
  Integer Listindex() const;
  std::u16string List(Integer index) const;
  void RemoveItem(Integer index);
  void Clear();
  void MoveUp();
  void MoveDown();

  // The state record, for hosts that show it and for tests.
  const ControlState& State() const { return state_; }

 private:
  friend struct CustomListBoxTestAccess;

  // After a removal or clearing: the list offset follows the thumb while the list scrolls, and
  // otherwise thumb and list go back to the top.
  void FollowTheThumb();
  // Row metrics.
  void MeasureRows();
  // Painting.
  void Redraw();
  void PaintItem(Integer index);
  void UpdateSelection();
  // The tiled background.
  void MeasureTile();
  void TileBackground();
  void RestoreBackground(const Long& BandTop, const Long& BandRight, const Long& BandBottom);
  // Scroll mapping.
  void ScrollToThumb(Long position);
  void PlaceThumb(Long offset);
  // Input.
  void HandleArrowKey(Integer KeyCode);
  void SelectRowAt(Single y);
  void DragSelection(Single y);

  ControlState state_;
  // What the last full redraw learned about the rows' picture indices, so that the next one looks
  // again only at the parts of the list that changed since (render/painting.cpp).
  struct RowCheckMemo;
  std::shared_ptr<RowCheckMemo> row_checks_;
  ControlSite& site_;
  UserControlSurface& UserControl;
  HostServices& Host;
  // The children, in the order in which they are declared.
  PictureBox& ImageSizer;
  PictureBox& TheList;
  PictureBox& ScrollBox;
  Shape& VScrollBar;

  // Drag selections now waiting in a pause, one inside the other; past a bound a move goes on
  // without waiting, so a pointer held outside the control cannot nest waits without end.
  int waiting_pauses_ = 0;
};

// Fills left <= x < right, top <= y < bottom of the device in one colour, outline and inside
// alike, with a pen and a brush made and deleted within the call.
void FillBox(DeviceContext& hDC, Long left, Long top, Long right, Long bottom, Colour colour);

// Waits `seconds` by the host's clock, letting the host process its pending events meanwhile.
void Pause(HostServices& host, double seconds);

}  // namespace clb
