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
//
// The class has two faces. An application starts a control with one call, PlaceNew or Restore,
// and then uses the methods and the nine properties. A host that makes and shows the surfaces
// uses the other face: the notifications of the control's own surface and the input handlers of
// its children. The state record lives in control/state.h. A section of its own holds the calls
// beyond the control's rules that C++ applications may use (control/extensions.cpp).
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clb/control/state.h"
#include "clb/host/property_bag.h"
#include "clb/host/site.h"
#include "clb/host/subscribers.h"

namespace clb {

class TallTextCounts;

class CustomListBox {
 public:
  // ---- The application's face ----

  // A control newly placed on the site: its children with their design settings, Initialize,
  // then the first-placement settings.
  static std::unique_ptr<CustomListBox> PlaceNew(ControlSite& site);
  // A control on the site, made and initialized likewise, whose settings are then restored from
  // the store. A value in the store that does not convert raises its error; no control is made.
  static std::unique_ptr<CustomListBox> Restore(ControlSite& site, PropertyBag& PropBag);

  CustomListBox(const CustomListBox&) = delete;
  CustomListBox& operator=(const CustomListBox&) = delete;

  // The nine properties, in the order of the interface.
  Boolean Graphical() const;
  void SetGraphical(Boolean TheOpinion);
  PictureRef Picture() const;
  void SetPicture(const PictureRef& LaPic);
  FontRef FontInfo() const;
  void SetFontInfo(const FontRef& NewFont);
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

  // ---- The host's face ----

  // Makes the control's four children on the site, with their design settings. A host that
  // needs the start in its steps (to look between them, or to keep a control whose restore
  // stopped at a bad value) runs Initialize next, and after it InitProperties or ReadProperties.
  explicit CustomListBox(ControlSite& site);
  void Initialize();
  void InitProperties();
  void ReadProperties(PropertyBag& PropBag);

  // Notifications of the control's own surface: the settings are to be saved, the size changed.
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

  // The state record, read-only: for a host that shows what the control holds, and for tests.
  const ControlState& State() const { return state_; }

  // ---- Extensions beyond the control's rules ----
  // Calls a C++ application may want and the control's own interface does not have. None of them
  // acts unless an application calls it: the control's own calls, events and numbers are the same
  // with or without them.

  /// Graphical from a C++ bool (extension): true stores -1 and false 0. Only a bool argument
  /// picks this overload; an integer still goes to SetGraphical(Boolean) and is stored as given.
  template <std::same_as<bool> Bool>
  void SetGraphical(Bool TheOpinion) {
    SetGraphical(ToBoolean(TheOpinion));
  }
  /// Sorted from a C++ bool (extension): true stores -1, so the next AddItem sorts, and false 0.
  /// Only a bool argument picks this overload; an integer is stored as given.
  template <std::same_as<bool> Bool>
  void SetSorted(Bool TheOpinion) {
    SetSorted(ToBoolean(TheOpinion));
  }

  /// Adds an item whose text is UTF-8 (extension), as AddItem does with the same text in UTF-16.
  /// Ill-formed UTF-8 raises run-time error 5 and changes nothing.
  void AddItem(std::string_view NewItem, Integer PictureIndex = -1);
  /// The text of item `index` as UTF-8 (extension); an index List refuses raises error 9 as List
  /// does, and a text holding an unpaired surrogate, which UTF-8 cannot carry, raises error 5.
  std::string ListUtf8(Integer index) const;

  /// Selects row `index` from code (extension): the selection box moves there and only the two
  /// rows concerned are repainted, as a click does. A row above the view is brought in as MoveUp
  /// brings one (to the top), a row below as MoveDown does (to the bottom). -1 clears the
  /// selection without scrolling; any other index outside the list raises error 9 and changes
  /// nothing.
  void SetListindex(Integer index);

  /// Adds a subscriber to the selection-changed notice (extension): it is called with the old and
  /// the new index once whenever Listindex differs from what it was last told (or, at first, from
  /// Listindex when it was added). The control looks at the end of every public call and every
  /// delivered input, a call made by a handler inside another included, so a handler that moves
  /// the selection while a drag waits is told at once. No subscriber is there by default.
  Subscription OnSelectionChanged(
      std::function<void(Integer old_index, Integer new_index)> subscriber);

 private:
  // The tests' way to the private routines and to a writable state record.
  friend struct CustomListBoxTestAccess;

  // Looks for a new selection when a public call ends (control/selection_watch.h).
  class SelectionWatch;
  void NotifySelection();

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
  // Bring the selected row into view from above or below; true when the list moved.
  bool ScrollUpToSelection();
  bool ScrollDownToSelection();
  // Input.
  void HandleArrowKey(Integer KeyCode);
  void SelectRowAt(Single y);
  void DragSelection(Single y);

  ControlState state_;
  // Which texts of the list may ink far beyond their row, as the last full redraw counted them,
  // so that the next one counts again only where the texts changed (render/tall_texts.h).
  std::shared_ptr<TallTextCounts> tall_texts_;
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

  // The selection-changed subscribers, each checking Listindex against what it was last told.
  Subscribers<> selection_watchers_;
};

// Fills left <= x < right, top <= y < bottom of the device in one colour, outline and inside
// alike, with a pen and a brush made and deleted within the call.
void FillBox(DeviceContext& hDC, Long left, Long top, Long right, Long bottom, Colour colour);

// Waits `seconds` by the host's clock, letting the host process its pending events meanwhile.
void Pause(HostServices& host, double seconds);

}  // namespace clb
