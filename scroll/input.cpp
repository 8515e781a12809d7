// Pointer and key input on the list canvas, the thumb and the control's own surface.
//
// Only the canvas speaks to the host: each of its eight input events is passed on as the
// control's event of the same name, after the control's own handling, with pointers to the very
// variables the canvas handed in, so a value the host's handler stores is what the canvas sees.
// Input on the thumb and on the track moves the thumb and the canvas and raises nothing.
//
// A drag selection with the pointer above or below the control waits a tenth of a second per
// move, and the host runs its pending events inside that wait: other moves that wait again, and
// the host's own calls into the control. When a wait ends the handler goes on with the state as
// it then is; it holds no index across the wait, and the selection painter checks every index
// it is given against the items as they are now. Waits nest, but only to a fixed depth.
//
// The positions the control keeps are 16-bit integers: the cursor's y at a thumb press, the
// thumb drag's result and the rounded x and y of a press. A position outside that range is held
// at its nearest end first: the pointer is then far beyond any row or track edge, and the result
// is what the nearest representable position gives. A position that is not a number at all fails
// with the overflow error. The cursor's y itself stays a long: the drag works out how far the
// cursor went since the press in 32-bit arithmetic, so a drag that starts near the end of the
// 16-bit range and goes past it still moves the thumb as far as the cursor moved.
#include <limits>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

constexpr Integer kLeftButton = 1;
constexpr Integer kUpKey = 38;
constexpr Integer kDownKey = 40;
constexpr double kDragPauseSeconds = 0.1;
// Drag selections that may wait at once; one more goes on without waiting.
constexpr int kDeepestPause = 16;

constexpr double kLowestInteger = std::numeric_limits<Integer>::min();
constexpr double kHighestInteger = std::numeric_limits<Integer>::max();

// A screen or pointer position as an integer, held within the 16-bit range.
Integer PositionToInteger(double position) {
  if (position < kLowestInteger) return std::numeric_limits<Integer>::min();
  if (position > kHighestInteger) return std::numeric_limits<Integer>::max();
  return ToInteger(position);  // a NaN fails both tests and overflows here
}

// The cursor's screen y.
Long CursorY(HostServices& host) {
  CursorPoint cursor;
  host.GetCursorPos(cursor);
  return cursor.y;
}

// Puts the thumb at n, held within its travel: the lowest place is tested with the thumb's inner
// height and set with its outer one (the same, as the thumb has no border).
void PutThumbWithinTravel(PictureBox& thumb, const Shape& track, Integer n) {
  if (n < kThumbTopOfTravel) {
    thumb.SetTop(kThumbTopOfTravel);
  } else if (n > track.Height() - thumb.ScaleHeight() - 1) {
    thumb.SetTop(track.Height() - thumb.Height() - 1);
  } else {
    thumb.SetTop(n);
  }
}

// Counts a waiting drag selection for as long as it waits, also when the wait ends in an error.
class WaitingPause {
 public:
  explicit WaitingPause(int& waiting) : waiting_(waiting) { ++waiting_; }
  ~WaitingPause() { --waiting_; }
  WaitingPause(const WaitingPause&) = delete;
  WaitingPause& operator=(const WaitingPause&) = delete;

 private:
  int& waiting_;
};

}  // namespace

void Pause(HostServices& host, double seconds) {
  const double start = host.Timer();
  double now = start;
  while (TimerSecondsSince(start, now) < seconds) {
    host.DoEvents();
    now = host.Timer();
  }
}

// The row under canvas y becomes the selection; a y below the last row gives an index past it.
void CustomListBox::SelectRowAt(Single y) {
  const Integer row_y = PositionToInteger(y);
  state_.CurIndex = FloorToInteger(double(row_y) / double(state_.RowHeight));
}

void CustomListBox::DragSelection(Single y) {
  MeasureRows();

  WindowRect window;
  Host.GetWindowRect(UserControl.hWnd(), window);
  CursorPoint cursor;
  Host.GetCursorPos(cursor);

  // Only the height counts: a pointer beside the control still selects the row at its height.
  if (cursor.y < window.top || cursor.y > window.bottom) {
    if (waiting_pauses_ < kDeepestPause) {
      WaitingPause counted(waiting_pauses_);
      Pause(Host, kDragPauseSeconds);
    }
  } else {
    SelectRowAt(y);
  }

  UpdateSelection();
}

void CustomListBox::HandleArrowKey(Integer KeyCode) {
  if (KeyCode == kUpKey) {
    MoveUp();
  } else if (KeyCode == kDownKey) {
    MoveDown();
  }
}

// The list canvas.

void CustomListBox::TheList_Click() {
  const SelectionWatch watch(*this);
  UserControl.RaiseEvent(ControlEvent::Click, {});
}

void CustomListBox::TheList_DblClick() {
  const SelectionWatch watch(*this);
  UserControl.RaiseEvent(ControlEvent::DblClick, {});
}

void CustomListBox::TheList_KeyDown(Integer& KeyCode, Integer& Shift) {
  const SelectionWatch watch(*this);
  HandleArrowKey(KeyCode);
  UserControl.RaiseEvent(ControlEvent::KeyDown, {.KeyCode = &KeyCode, .Shift = &Shift});
}

void CustomListBox::TheList_KeyPress(Integer& KeyAscii) {
  const SelectionWatch watch(*this);
  UserControl.RaiseEvent(ControlEvent::KeyPress, {.KeyAscii = &KeyAscii});
}

void CustomListBox::TheList_KeyUp(Integer& KeyCode, Integer& Shift) {
  const SelectionWatch watch(*this);
  UserControl.RaiseEvent(ControlEvent::KeyUp, {.KeyCode = &KeyCode, .Shift = &Shift});
}

// Any button selects the row under the pointer; the list does not scroll to show it.
void CustomListBox::TheList_MouseDown(Integer& Button, Integer& Shift, Single& x, Single& y) {
  const SelectionWatch watch(*this);
  MeasureRows();
  SelectRowAt(y);
  UpdateSelection();
  UserControl.RaiseEvent(ControlEvent::MouseDown,
                         {.Shift = &Shift, .Button = &Button, .x = &x, .y = &y});
}

void CustomListBox::TheList_MouseMove(Integer& Button, Integer& Shift, Single& x, Single& y) {
  const SelectionWatch watch(*this);
  if (Button == kLeftButton) DragSelection(y);
  UserControl.RaiseEvent(ControlEvent::MouseMove,
                         {.Shift = &Shift, .Button = &Button, .x = &x, .y = &y});
}

void CustomListBox::TheList_MouseUp(Integer& Button, Integer& Shift, Single& x, Single& y) {
  const SelectionWatch watch(*this);
  UserControl.RaiseEvent(ControlEvent::MouseUp,
                         {.Shift = &Shift, .Button = &Button, .x = &x, .y = &y});
}

// The thumb.

void CustomListBox::ScrollBox_KeyDown(Integer& KeyCode, Integer&) {
  const SelectionWatch watch(*this);
  HandleArrowKey(KeyCode);
}

// Any button starts a drag: where the cursor was on the screen, and where the thumb was.
void CustomListBox::ScrollBox_MouseDown(Integer&, Integer&, Single&, Single&) {
  const SelectionWatch watch(*this);
  state_.DragY = PositionToInteger(CursorY(Host));
  state_.DragTop = ToInteger(ScrollBox.Top());
}

// The thumb follows the cursor's screen movement since the press, pixel for pixel; the event's
// own x and y are relative to the moving thumb and are not used. A cursor so far from the press
// that the distance leaves the 32-bit range fails with the overflow error, the thumb unmoved.
void CustomListBox::ScrollBox_MouseMove(Integer& Button, Integer&, Single&, Single&) {
  const SelectionWatch watch(*this);
  if (Button == kLeftButton && IsTrue(state_.Scrolling)) {
    const Long cursor_y = CursorY(Host);
    const Long n = CheckedSub32(state_.DragTop, CheckedSub32(state_.DragY, cursor_y));
    PutThumbWithinTravel(ScrollBox, VScrollBar, PositionToInteger(n));
    ScrollToThumb(ToLong(ScrollBox.Top()));
  } else if (!IsTrue(state_.Scrolling)) {
    // A list that does not scroll parks the thumb at the top of the track.
    ScrollBox.SetTop(kThumbTopOfTravel);
  }
}

// The control's own surface: the track lies on it.

void CustomListBox::UserControl_KeyDown(Integer& KeyCode, Integer&) {
  const SelectionWatch watch(*this);
  HandleArrowKey(KeyCode);
}

// A press right of the canvas brings the thumb's top edge to the pressed point. The one-pixel
// column between canvas and track does not count.
void CustomListBox::UserControl_MouseDown(Integer&, Integer&, Single& x, Single& y) {
  const SelectionWatch watch(*this);
  const Integer press_x = PositionToInteger(x);
  const Integer press_y = PositionToInteger(y);
  if (!(press_x > TheList.ScaleWidth())) return;

  if (IsTrue(state_.Scrolling)) {
    PutThumbWithinTravel(ScrollBox, VScrollBar, press_y);
    ScrollToThumb(ToLong(ScrollBox.Top()));
  } else {
    ScrollBox.SetTop(kThumbTopOfTravel);
  }
}

}  // namespace clb
