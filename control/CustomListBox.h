/// \file
/// CustomListBox: an owner-drawn, single-selection list box. It draws every row, picture, the
/// selection box and the background itself on one tall list canvas, and carries its own flat
/// scroll bar: a track shape and a picture thumb.
///
/// The canvas is as tall as all rows together and keeps what is drawn on it, so the control
/// scrolls by moving the canvas up and never repaints for it; moving the selection repaints the
/// two rows concerned; a full redraw runs only after the items, most properties or the size change.
///
/// The control is one class. Its members are defined by subsystem: the state, item store, sorting,
/// properties and persistence in control/, row metrics and painting in render/, layout, scrolling
/// and input in scroll/. It knows its host only through the interfaces in host/.
///
/// The class has two faces. An application starts a control with one call, PlaceNew or Restore,
/// and then uses the methods and the nine properties. A host that makes and shows the surfaces
/// uses the other face: the notifications of the control's own surface and the input handlers of
/// its children. The state record lives in control/state.h. A section of its own holds the calls
/// beyond the control's rules that C++ applications may use (control/extensions.cpp).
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

class DeferredPainter;
class TallTextCounts;

/// The list box control: text items with optional pictures, one selection, its own scroll bar.
///
/// An application starts one with PlaceNew or Restore; a host starts it in steps and delivers the
/// input of its surfaces to the handlers.
class CustomListBox {
 public:
  // ---- The application's face ----

  /// @name Starting a control
  ///@{

  /// A control newly placed on the site: its children with their design settings, Initialize,
  /// then the first-placement settings.
  static std::unique_ptr<CustomListBox> PlaceNew(ControlSite& site);
  /// A control on the site, made and initialized likewise, whose settings are then restored from
  /// the store. A value in the store that does not convert raises its error; no control is made.
  static std::unique_ptr<CustomListBox> Restore(ControlSite& site, PropertyBag& PropBag);
  ///@}

  ///@{
  /// A control is not copied: it holds its children on its one site for as long as it lives.
  CustomListBox(const CustomListBox&) = delete;
  CustomListBox& operator=(const CustomListBox&) = delete;
  ///@}

  /// @name The nine properties, in the order of the interface
  /// Each setter stores the value as given, without comparing it with the old one, and then tells
  /// the host that the property changed.
  ///@{

  /// Whether the rows lie on the tiled Picture (-1) or on BackColor (0).
  Boolean Graphical() const;
  /// Sets Graphical and redraws the list; only -1 tiles the rows.
  void SetGraphical(Boolean TheOpinion);
  /// The background tile; null is "no object".
  PictureRef Picture() const;
  /// Sets Picture, shared with the caller, and redraws the list.
  void SetPicture(const PictureRef& LaPic);
  /// The font object of the rows.
  FontRef FontInfo() const;
  /// Sets FontInfo, gives the font to the list canvas and redraws the list.
  void SetFontInfo(const FontRef& NewFont);
  /// The colour of the selection box.
  Colour SelBoxColor() const;
  /// Sets SelBoxColor and redraws the list.
  void SetSelBoxColor(Colour NewColor);
  /// The colour of the item texts, the list canvas's own foreground colour.
  Colour ForeColor() const;
  /// Sets ForeColor and redraws the list.
  void SetForeColor(Colour NewColor);
  /// The border colour of the scroll track.
  Colour ScrollBarBorderColor() const;
  /// Sets ScrollBarBorderColor on the track; the list is not redrawn.
  void SetScrollBarBorderColor(Colour NewColor);
  /// The fill colour of the scroll track.
  Colour ScrollBarBackColor() const;
  /// Sets ScrollBarBackColor on the track; the list is not redrawn.
  void SetScrollBarBackColor(Colour NewColor);
  /// The background colour of the list canvas, behind rows without tiles.
  Colour BackColor() const;
  /// Sets BackColor on the canvas; the rows take it at the next redraw, and until then the canvas
  /// keeps what it shows.
  void SetBackColor(Colour NewColor);
  /// Whether each added item sorts the list (-1) or not; only -1 counts as true.
  Boolean Sorted() const;
  /// Sets Sorted; the items already there stay in place until the next AddItem.
  void SetSorted(Boolean TheOpinion);
  ///@}

  /// @name The methods
  ///@{

  /// Adds an item at the end with the picture of index PictureIndex (-1 for none; a picture not
  /// added yet gives none, also once it is added later), sorts the list when Sorted is -1, redraws
  /// and places the thumb for the longer list. Error 6 when the list holds 32,767 items already.
  void AddItem(const std::u16string& NewItem, Integer PictureIndex = -1);
  /// Adds a picture, shared with the caller, that AddItem can name by index; the first is index
  /// 0. Nothing is drawn. Error 6 when 32,768 pictures are there already.
  void AddImage(const PictureRef& LaPic);
  /// Sorts the items ascending by their lower-cased texts, each keeping its picture, and redraws.
  /// Listindex stays as it is, so it may then name another item.
  void SortTheList();
  /// The number of items.
  Integer LCount() const;
  /// The selected index, -1 for none; a press below the last row leaves it past the last item.
  Integer Listindex() const;
  /// The text of item `index`; error 9 outside the store of texts, which keeps one slot at 0 when
  /// the list has been emptied (the removed text, or the empty one after Clear).
  std::u16string List(Integer index) const;
  /// Removes item `index` and redraws; the selected item stays selected, and removing it leaves
  /// no selection. An index that names no item changes nothing and raises nothing.
  void RemoveItem(Integer index);
  /// Removes every item and redraws; Listindex stays as it is.
  void Clear();
  /// Moves the selection one row up, scrolling the list when the row lies above the view; does
  /// nothing with no selection or with the first row selected.
  void MoveUp();
  /// Moves the selection one row down, scrolling the list when the row lies below the view; does
  /// nothing with no selection or with the last row selected.
  void MoveDown();
  ///@}

  // ---- The host's face ----

  /// @name Starting a control in steps
  ///@{

  /// Makes the control's four children on the site, with their design settings. A host that
  /// needs the start in its steps (to look between them, or to keep a control whose restore
  /// stopped at a bad value) runs Initialize next, and after it InitProperties or ReadProperties.
  explicit CustomListBox(ControlSite& site);
  /// Gives the control its font object with the design's name and size, sets the item, picture
  /// and selection indices to none, measures the rows and lays the children out. It draws
  /// nothing: the canvas gets its font only when FontInfo is set.
  void Initialize();
  /// The settings of a newly placed control: the canvas gets the font Initialize made, which
  /// redraws the list and tells the host that FontInfo changed, and the selection box takes its
  /// design colour.
  void InitProperties();
  /// Restores the nine properties from the store, a missing key giving its default; the font
  /// comes last, so the redraw it brings shows them all. An empty or missing picture turns
  /// Graphical off. A value that does not convert raises its error and stops the restore at its
  /// key; what came before stays.
  void ReadProperties(PropertyBag& PropBag);
  ///@}

  /// @name Notifications of the control's own surface
  /// The settings are to be saved, the size changed, or a key or button went to the surface
  /// itself, on which the scroll track lies. The surface's input raises no event.
  ///@{

  /// Saves the nine properties in the store, every key every time; a reference to no object is
  /// stored as such.
  void WriteProperties(PropertyBag& PropBag);
  /// Lays canvas, track and thumb out for the control's new size (a width or height of 50 pixels
  /// or less keeps its previous layout), measures the rows again and redraws only when the
  /// control grew.
  void Resize();
  /// A key pressed on the control's own surface: Up and Down move the selection as on the list.
  void UserControl_KeyDown(Integer& KeyCode, Integer& Shift);
  /// A button pressed on the control's own surface: right of the canvas, on the track, it brings
  /// the thumb's top edge to the pressed point and scrolls the list there; the one-pixel column
  /// between canvas and track does not count.
  void UserControl_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);
  ///@}

  /// @name Input of the list canvas
  /// Each is passed on to the host as the control's event of the same name, after the control's
  /// own handling, with the very variables the canvas handed in: a value the host's handler
  /// stores is what the canvas sees.
  ///@{

  /// A click on the list canvas: raises Click.
  void TheList_Click();
  /// A double click on the list canvas: raises DblClick.
  void TheList_DblClick();
  /// A key pressed on the list canvas: Up and Down move the selection; raises KeyDown.
  void TheList_KeyDown(Integer& KeyCode, Integer& Shift);
  /// A character typed on the list canvas: raises KeyPress.
  void TheList_KeyPress(Integer& KeyAscii);
  /// A key released on the list canvas: raises KeyUp.
  void TheList_KeyUp(Integer& KeyCode, Integer& Shift);
  /// A button pressed on the list canvas: any button selects the row under the pointer, without
  /// scrolling to it; raises MouseDown.
  void TheList_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);
  /// The pointer moved over the list canvas: with the left button held it drags the selection to
  /// the row at its height, and with the pointer above or below the control it waits a tenth of a
  /// second instead, letting the host process its events; raises MouseMove.
  void TheList_MouseMove(Integer& Button, Integer& Shift, Single& x, Single& y);
  /// A button released on the list canvas: raises MouseUp.
  void TheList_MouseUp(Integer& Button, Integer& Shift, Single& x, Single& y);
  ///@}

  /// @name Input of the thumb
  /// The thumb's input moves the thumb, the list or the selection and raises no event.
  ///@{

  /// A key pressed on the thumb: Up and Down move the selection as on the list.
  void ScrollBox_KeyDown(Integer& KeyCode, Integer& Shift);
  /// A button pressed on the thumb: any button starts a drag from the cursor's screen y and the
  /// thumb's place.
  void ScrollBox_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y);
  /// The pointer moved on the thumb: with the left button held in a list that scrolls, the thumb
  /// follows the cursor's screen movement since the press, within its travel, and the list
  /// scrolls with it; a list that does not scroll parks the thumb at the top of the track.
  void ScrollBox_MouseMove(Integer& Button, Integer& Shift, Single& x, Single& y);
  ///@}

  /// The state record, read-only: for a host that shows what the control holds, and for tests.
  const ControlState& State() const { return state_; }

  // ---- Extensions beyond the control's rules ----

  /// @name Extensions beyond the control's rules
  /// Calls a C++ application may want and the control's own interface does not have. None of them
  /// acts unless an application calls it: the control's own calls, events and numbers are the same
  /// with or without them.
  ///@{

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
  ///@}

 private:
  // The tests' way to the private routines and to a writable state record.
  friend struct CustomListBoxTestAccess;

  // Looks for a new selection when a public call ends (control/selection_watch.h).
  class SelectionWatch;
  void NotifySelection();

  // AddItem's steps after its guard, in a call of their own (control/items.cpp); `step` says how
  // far they got, so that running out of memory is told as the step that ran out.
  enum class AddStep { TakeRoom, CopyText, Show };
  void AppendItem(const std::u16string& NewItem, Integer PictureIndex, AddStep& step);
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
  // The painter of the rows that the last full redraw handed to a canvas with deferred drawing;
  // once the canvas has let go of it, the next redraw hands it over again with its own rows
  // rather than making one (render/painting.cpp).
  std::shared_ptr<const DeferredPainter> rows_painter_;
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

/// Fills left <= x < right, top <= y < bottom of the device in one colour, outline and inside
/// alike, with a pen and a brush made and deleted within the call.
void FillBox(DeviceContext& hDC, Long left, Long top, Long right, Long bottom, Colour colour);

/// Waits `seconds` by the host's clock, letting the host process its pending events meanwhile.
void Pause(HostServices& host, double seconds);

}  // namespace clb
