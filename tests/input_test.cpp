// Pointer and key input on the list canvas, the thumb and the control's surface, the events the
// host receives, and the waits of a drag selection with what runs inside them. Unless a case
// says otherwise the control is 230 × 105 with twenty rows of 13 pixels: extent 156, track span
// 90, thumb travel 1 to 89.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/scroll_fixture.h"

namespace clb {
namespace {

constexpr Long kTrackX = 222;  // inside the track, right of the canvas (217) and the gap

// ---- Presses on the canvas --------------------------------------------------------------------

TEST(ListPress, SelectsTheRowUnderThePointerWithAnyButton) {
  struct Case {
    Single y;
    Integer button;
    Integer row;
  };
  const Case cases[] = {
      {116, 1, 8},     // 116 / 13 = 8.92
      {117, 1, 9},     // the first pixel of row 9
      {116.5f, 1, 8},  // rounded to 116 (halves to even) before dividing
      {116.6f, 1, 9},
      {110, 1, 8},   // row 8 is only partly in view, and the list does not scroll to it
      {40, 2, 3},    // right button
      {40, 4, 3},    // middle button
      {300, 1, 23},  // below the last row: an index past it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << ", button " << c.button);
    ScrollFixture list;
    list.PressList(c.y, c.button);
    EXPECT_EQ(list.state().CurIndex, c.row);
    EXPECT_EQ(list.ListTop(), 0);
    EXPECT_EQ(list.ThumbTop(), 1);
    ASSERT_EQ(list.seen().size(), 1u);
    EXPECT_EQ(list.seen()[0].event, ControlEvent::MouseDown);
    EXPECT_EQ(list.seen()[0].listindex, c.row) << "raised before the selection moved";
  }
}

TEST(ListPress, BelowTheLastRowKeepsTheBoxWhereItWas) {
  ScrollFixture list(5);
  list.PressList(2 * 13 + 1);
  list.PressList(100);
  EXPECT_EQ(list.control().Listindex(), 7);
  EXPECT_EQ(list.control().LCount(), 5);
  EXPECT_EQ(list.state().ShownIndex, 2);
  EXPECT_EQ(list.seen().size(), 2u);

  ScrollFixture empty(0);
  empty.PressList(30);
  EXPECT_EQ(empty.control().Listindex(), 2);
  EXPECT_EQ(empty.control().LCount(), 0);
  EXPECT_EQ(empty.state().ShownIndex, -1);
}

// ---- Drag selection ---------------------------------------------------------------------------

TEST(ListDrag, SelectsOnlyWithTheLeftButtonAndThePointerWithinTheControlsHeight) {
  enum Cursor { kInside, kBeside, kAbove, kBelow };
  struct Case {
    const char* what;
    Integer button;
    Cursor cursor;
    Integer row;
    bool waits;
  };
  const Case cases[] = {
      {"left button inside", 1, kInside, 3, false},
      {"left button beside the control", 1, kBeside, 3, false},
      {"left button above", 1, kAbove, 1, true},
      {"left button below", 1, kBelow, 1, true},
      {"left and right buttons above", 3, kAbove, 1, false},
      {"left and right buttons inside", 3, kInside, 1, false},
      {"right button inside", 2, kInside, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollFixture list;
    list.host().UseSteppedClock(1000, 0.03);
    list.PressList(14);  // row 1
    switch (c.cursor) {
      case kInside:
        list.CursorInside();
        break;
      case kBeside:
        list.host().SetCursorPos(list.form().WindowX() - 300, list.form().WindowY() + 50);
        break;
      case kAbove:
        list.CursorAbove();
        break;
      case kBelow:
        list.CursorBelow();
        break;
    }
    bool ran = false;
    list.host().Post([&] { ran = true; });

    list.MoveOnList(40, c.button);

    EXPECT_EQ(list.state().CurIndex, c.row);
    EXPECT_EQ(list.state().ShownIndex, c.row);
    EXPECT_EQ(ran, c.waits) << "pending events ran";
    if (c.waits) {
      EXPECT_GE(list.host().Timer() - 1000, 0.1);
      EXPECT_LT(list.host().Timer() - 1000, 0.15);
    } else {
      EXPECT_EQ(list.host().Timer(), 1000);
    }
    EXPECT_EQ(list.ListTop(), 0);
    ASSERT_EQ(list.seen().size(), 2u);
    EXPECT_EQ(list.seen()[1].event, ControlEvent::MouseMove);
  }
}

// While a drag selection waits, the host clears the list; the drag then ends on the cleared list:
// the selection index stays, nothing is boxed, the list is back at the top.
TEST(ListDrag, GoesOnAfterTheListWasClearedInsideTheWait) {
  ScrollFixture list;
  list.host().UseSteppedClock(1000, 0.03);
  list.PressList(5 * 13 + 1);
  list.control().MoveDown();
  list.control().MoveDown();
  list.control().MoveDown();  // row 8: the list is scrolled
  ASSERT_EQ(list.ListTop(), -12.133333f);
  list.CursorAbove();
  bool cleared = false;
  list.host().Post([&] {
    list.control().Clear();
    cleared = true;
  });
  list.OnEvent([&](ControlEvent, const EventArguments&) { EXPECT_TRUE(cleared); });

  list.MoveOnList(40);

  EXPECT_TRUE(cleared);
  EXPECT_EQ(list.control().LCount(), 0);
  EXPECT_EQ(list.control().Listindex(), 8);
  EXPECT_EQ(list.state().ShownIndex, -1);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);
  EXPECT_EQ(list.seen().back().event, ControlEvent::MouseMove);
}

// While a drag selection waits, the host removes the selected row, the last one, with the list
// scrolled to the bottom; the drag then ends with no selection on the shorter list.
TEST(ListDrag, GoesOnAfterTheSelectedRowWasRemovedInsideTheWait) {
  ScrollFixture list;
  list.host().UseSteppedClock(1000, 0.03);
  list.PressList(18 * 13 + 1);
  list.control().MoveDown();
  ASSERT_EQ(list.ThumbTop(), 89);
  list.CursorBelow();
  list.host().Post([&] { list.control().RemoveItem(19); });

  list.MoveOnList(40);

  EXPECT_EQ(list.control().LCount(), 19);
  EXPECT_EQ(list.control().Listindex(), -1);
  EXPECT_EQ(list.state().ShownIndex, -1);
  // The thumb stays at 89, and the shorter list shows its new last row at the bottom.
  EXPECT_EQ(list.ThumbTop(), 89);
  EXPECT_EQ(list.ListTop(), -143);
  EXPECT_EQ(list.seen().back().event, ControlEvent::MouseMove);
  EXPECT_EQ(list.seen().back().listindex, -1);
}

// Moves that keep arriving while the pointer is outside nest their waits, each inside the one
// before, up to sixteen; a move that finds sixteen waiting goes on at once.
TEST(ListDrag, NestsItsWaitsSixteenDeepAtMost) {
  ScrollFixture list;
  list.host().UseSteppedClock(1000, 0.03);
  list.PressList(14);
  list.CursorAbove();
  int moves = 0, nesting = 0, deepest = 0;
  bool stop = false;
  std::function<void()> move = [&] {
    if (stop) return;
    if (++moves < 200) list.host().Post(move);
    deepest = std::max(deepest, ++nesting);
    list.MoveOnList(40);
    --nesting;
  };
  list.host().Post(move);

  list.MoveOnList(40);

  // The first move waits, fifteen posted moves wait inside it, the sixteenth does not.
  EXPECT_EQ(deepest, 16);
  EXPECT_LT(moves, 200);
  EXPECT_EQ(nesting, 0);
  EXPECT_EQ(list.state().CurIndex, 1);
  EXPECT_EQ(std::count_if(list.seen().begin(), list.seen().end(),
                          [](const SeenEvent& e) { return e.event == ControlEvent::MouseMove; }),
            moves + 1);

  // Every wait has ended: the next move outside waits again.
  stop = true;
  bool ran = false;
  list.host().Post([&] { ran = true; });
  list.MoveOnList(40);
  EXPECT_TRUE(ran);
}

// ---- The thumb --------------------------------------------------------------------------------

TEST(ThumbDrag, FollowsTheCursorSinceThePressWithinTheTravel) {
  struct Step {
    Long cursor_y;
    Integer button;
    Single thumb;
    Single top;
  };
  const Step steps[] = {
      {307, 1, 8, -12.133333f}, {345, 1, 46, -78}, {250, 1, 1, 0},  // above the top of the track
      {600, 1, 89, -156},                                           // past the bottom
      {387, 1, 88, -150.8f},                                        // n = 88
      {388, 1, 89, -156},                                           // n = 89 exactly
      {389, 1, 89, -156},                                           // n = 90
      {307, 3, 89, -156},                                           // two buttons: no drag
      {307, 2, 89, -156},                                           // right button: no drag
      {345, 1, 46, -78},
  };
  ScrollFixture list;
  list.host().SetCursorPos(300, 300);
  list.PressThumb();
  EXPECT_EQ(list.state().DragY, 300);
  EXPECT_EQ(list.state().DragTop, 1);
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "cursor " << s.cursor_y << ", button " << s.button);
    list.host().SetCursorPos(300, s.cursor_y);
    list.MoveThumb(s.button);
    EXPECT_EQ(list.ThumbTop(), s.thumb);
    EXPECT_EQ(list.ListTop(), s.top);
  }

  // A press with another button starts a drag from where the thumb is now.
  list.host().SetCursorPos(300, 100);
  list.PressThumb(2);
  EXPECT_EQ(list.state().DragY, 100);
  EXPECT_EQ(list.state().DragTop, 46);
  list.host().SetCursorPos(300, 90);
  list.MoveThumb();
  EXPECT_EQ(list.ThumbTop(), 36);

  EXPECT_EQ(list.state().CurIndex, -1);
  EXPECT_TRUE(list.seen().empty());
}

// The cursor's y is a long: only the press's y and the thumb's n are taken into 16 bits, so a
// drag that starts within that range and goes past it still follows the cursor.
TEST(ThumbDrag, TakesTheCursorsYBeyondTheIntegerRange) {
  struct Case {
    Long press_y;
    Long move_y;
    Single thumb;
    Single top;
  };
  const Case cases[] = {
      {32767, 32790, 63, -107.46667f},   // n = 40 + 23
      {-32768, -32800, 8, -12.133333f},  // n = 40 - 32
      {32767, 100000, 89, -156},         // n = 67273, held at 32767, then at the bottom
      {-32768, -100000, 1, 0},           // n = -67192, held at -32768, then at the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press_y << ", move " << c.move_y);
    ScrollFixture list;
    list.PressControl(kTrackX, 40);
    list.host().SetCursorPos(300, c.press_y);
    list.PressThumb();
    ASSERT_EQ(list.state().DragY, c.press_y);
    ASSERT_EQ(list.state().DragTop, 40);
    list.host().SetCursorPos(300, c.move_y);
    list.MoveThumb();
    EXPECT_EQ(list.ThumbTop(), c.thumb);
    EXPECT_EQ(list.ListTop(), c.top);
  }
}

TEST(ThumbDrag, ParksTheThumbAtTheTopWhileTheListDoesNotScroll) {
  for (const Integer button : {0, 1, 2, 3}) {
    SCOPED_TRACE(button);
    ScrollFixture list(3);
    list.ScrollBox().SetTop(40);
    list.TheList().SetTop(-3);
    list.MoveThumb(button);
    EXPECT_EQ(list.ThumbTop(), 1);
    EXPECT_EQ(list.ListTop(), -3) << "the canvas is not touched";
  }
}

// ---- The track --------------------------------------------------------------------------------

TEST(TrackPress, BringsTheThumbToThePressedPointRightOfTheCanvas) {
  struct Case {
    Single x;
    Single y;
    Single thumb;
    Single top;
  };
  const Case cases[] = {
      {kTrackX, 0, 1, 0},          // the top of the track
      {kTrackX, 40, 40, -67.6f},   // the thumb's top edge to the pressed point
      {kTrackX, 100, 89, -156},    // below the travel: held at its lowest place
      {kTrackX, 88, 88, -150.8f},  // one above the lowest place
      {kTrackX, 89, 89, -156},     // the lowest place: the last row at the bottom
      {kTrackX, 90, 89, -156},     // one below it
      {kTrackX, -5, 1, 0},         // above the track
      {217.6f, 40, 40, -67.6f},    // rounds to 218, the track's first column
      {217, 40, 46, -78},          // the gap between canvas and track: nothing happens
      {217.4f, 40, 46, -78},       // rounds to the gap
      {100, 40, 46, -78},          // on the canvas
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
    ScrollFixture list;
    CustomListBoxTestAccess::ScrollToThumb(list.control(), 46);
    list.ScrollBox().SetTop(46);
    list.PressControl(c.x, c.y);
    EXPECT_EQ(list.ThumbTop(), c.thumb);
    EXPECT_EQ(list.ListTop(), c.top);
    EXPECT_TRUE(list.seen().empty());
  }
}

TEST(TrackPress, ParksTheThumbAtTheTopWhileTheListDoesNotScroll) {
  ScrollFixture list(3);
  list.ScrollBox().SetTop(40);
  list.TheList().SetTop(-3);
  list.PressControl(kTrackX, 60, 2);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), -3);
}

// ---- Keys -------------------------------------------------------------------------------------

TEST(ArrowKeys, MoveTheSelectionOnEverySurfaceAndOnlyTheCanvasRaisesKeyDown) {
  enum Surface { kList, kThumb, kControl };
  struct Case {
    Surface surface;
    Integer key;
    Integer shift;
    Integer row;
  };
  const Case cases[] = {
      {kList, 40, 0, 6},  {kList, 40, 1, 6},    {kList, 38, 0, 4},    {kList, 38, 2, 4},
      {kList, 37, 0, 5},  {kList, 39, 0, 5},    {kThumb, 38, 0, 4},   {kThumb, 40, 1, 6},
      {kThumb, 13, 0, 5}, {kControl, 38, 0, 4}, {kControl, 40, 4, 6}, {kControl, 98, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "surface " << c.surface << ", key " << c.key);
    ScrollFixture list;
    list.PressList(5 * 13 + 1);
    const auto before = list.seen().size();
    Integer key = c.key, shift = c.shift;
    switch (c.surface) {
      case kList:
        list.control().TheList_KeyDown(key, shift);
        break;
      case kThumb:
        list.control().ScrollBox_KeyDown(key, shift);
        break;
      case kControl:
        list.control().UserControl_KeyDown(key, shift);
        break;
    }
    EXPECT_EQ(list.state().CurIndex, c.row);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(shift, c.shift);
    if (c.surface == kList) {
      ASSERT_EQ(list.seen().size(), before + 1);
      EXPECT_EQ(list.seen().back().event, ControlEvent::KeyDown);
      EXPECT_EQ(list.seen().back().listindex, c.row) << "raised before the move";
    } else {
      EXPECT_EQ(list.seen().size(), before);
    }
  }
}

// ---- Events -----------------------------------------------------------------------------------

// Every variable the canvas hands in, as one set.
struct Variables {
  Integer KeyCode = 0;
  Integer Shift = 0;
  Integer KeyAscii = 0;
  Integer Button = 0;
  Single x = 0;
  Single y = 0;
};

TEST(Events, ReachTheHostByReferenceAfterTheControlsOwnHandling) {
  struct Case {
    ControlEvent event;
    std::function<void(CustomListBox&, Variables&)> deliver;
    bool keys, ascii, pointer;
  };
  const Case cases[] = {
      {ControlEvent::Click, [](CustomListBox& c, Variables&) { c.TheList_Click(); }, false, false,
       false},
      {ControlEvent::DblClick, [](CustomListBox& c, Variables&) { c.TheList_DblClick(); }, false,
       false, false},
      {ControlEvent::KeyDown,
       [](CustomListBox& c, Variables& v) { c.TheList_KeyDown(v.KeyCode, v.Shift); }, true, false,
       false},
      {ControlEvent::KeyPress,
       [](CustomListBox& c, Variables& v) { c.TheList_KeyPress(v.KeyAscii); }, false, true, false},
      {ControlEvent::KeyUp,
       [](CustomListBox& c, Variables& v) { c.TheList_KeyUp(v.KeyCode, v.Shift); }, true, false,
       false},
      {ControlEvent::MouseDown,
       [](CustomListBox& c, Variables& v) { c.TheList_MouseDown(v.Button, v.Shift, v.x, v.y); },
       false, false, true},
      {ControlEvent::MouseMove,
       [](CustomListBox& c, Variables& v) { c.TheList_MouseMove(v.Button, v.Shift, v.x, v.y); },
       false, false, true},
      {ControlEvent::MouseUp,
       [](CustomListBox& c, Variables& v) { c.TheList_MouseUp(v.Button, v.Shift, v.x, v.y); },
       false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EventName(c.event));
    ScrollFixture list;
    Variables v;
    v.KeyCode = 40;
    v.Shift = 1;
    v.KeyAscii = 65;
    v.Button = 0;
    v.x = 20;
    v.y = 40;
    // The host's handler stores new values into every argument it is given.
    list.OnEvent([&](ControlEvent, const EventArguments& a) {
      EXPECT_EQ(a.KeyCode, c.keys ? &v.KeyCode : nullptr);
      EXPECT_EQ(a.Shift, c.keys || c.pointer ? &v.Shift : nullptr);
      EXPECT_EQ(a.KeyAscii, c.ascii ? &v.KeyAscii : nullptr);
      EXPECT_EQ(a.Button, c.pointer ? &v.Button : nullptr);
      EXPECT_EQ(a.x, c.pointer ? &v.x : nullptr);
      EXPECT_EQ(a.y, c.pointer ? &v.y : nullptr);
      if (a.KeyCode) *a.KeyCode = 0;
      if (a.Shift) *a.Shift = 7;
      if (a.KeyAscii) *a.KeyAscii = 0;
      if (a.Button) *a.Button = 2;
      if (a.x) *a.x = -1.5f;
      if (a.y) *a.y = 99.5f;
    });

    c.deliver(list.control(), v);

    ASSERT_EQ(list.seen().size(), 1u);
    EXPECT_EQ(list.seen()[0].event, c.event);
    EXPECT_EQ(v.KeyCode, c.keys ? 0 : 40);
    EXPECT_EQ(v.Shift, c.keys || c.pointer ? 7 : 1);
    EXPECT_EQ(v.KeyAscii, c.ascii ? 0 : 65);
    EXPECT_EQ(v.Button, c.pointer ? 2 : 0);
    EXPECT_EQ(v.x, c.pointer ? -1.5f : 20);
    EXPECT_EQ(v.y, c.pointer ? 99.5f : 40);
  }
}

// An error inside an input handler reaches the host's delivery; what ran before it stays.
TEST(Events, AnErrorStopsTheHandlerAndKeepsWhatWasDone) {
  ScrollFixture list;
  list.PressList(5 * 13 + 1);
  list.OnEvent([](ControlEvent, const EventArguments&) { throw RuntimeError(kOverflow); });
  Integer key = 40, shift = 0;
  EXPECT_EQ(ErrorOf([&] { list.control().TheList_KeyDown(key, shift); }), kOverflow);
  EXPECT_EQ(list.state().CurIndex, 6) << "the move before the event stays";

  // A move past the 16-bit range fails before the event is raised.
  list.OnEvent(nullptr);
  list.state().CurIndex = 32767;
  const auto before = list.seen().size();
  EXPECT_EQ(ErrorOf([&] { list.control().TheList_KeyDown(key, shift); }), kOverflow);
  EXPECT_EQ(list.state().CurIndex, 32767);
  EXPECT_EQ(list.seen().size(), before);
}

// ---- Positions outside the 16-bit range -------------------------------------------------------

// A position taken as an integer is held at the nearest end of the range first.
TEST(OutOfRangePositions, AreHeldAtTheEndsOfTheIntegerRange) {
  {
    SCOPED_TRACE("canvas presses");
    ScrollFixture list;
    list.PressList(1e6f);
    EXPECT_EQ(list.state().CurIndex, 2520);  // 32767 / 13
    list.PressList(-1e6f);
    EXPECT_EQ(list.state().CurIndex, -2521);  // floor(-32768 / 13)
    EXPECT_EQ(list.state().ShownIndex, -1);
    list.PressList(40);
    const Single nan = std::numeric_limits<Single>::quiet_NaN();
    EXPECT_EQ(ErrorOf([&] { list.PressList(nan); }), kOverflow);
    EXPECT_EQ(list.state().CurIndex, 3);
  }
  {
    SCOPED_TRACE("track presses");
    ScrollFixture list;
    list.PressControl(1e9f, 1e9f);
    EXPECT_EQ(list.ThumbTop(), 89);
    list.PressControl(1e9f, -1e9f);
    EXPECT_EQ(list.ThumbTop(), 1);
    list.PressControl(-1e9f, 40);
    EXPECT_EQ(list.ThumbTop(), 1);
  }
  {
    SCOPED_TRACE("thumb press");
    ScrollFixture list;
    list.host().SetCursorPos(0, std::numeric_limits<Long>::min());
    list.PressThumb();
    EXPECT_EQ(list.state().DragY, -32768);
    list.host().SetCursorPos(0, std::numeric_limits<Long>::max());
    list.PressThumb();
    EXPECT_EQ(list.state().DragY, 32767);
  }
  {
    // The drag's difference of press and cursor is a long; one past the long range overflows,
    // and the thumb and the canvas stay where they were.
    SCOPED_TRACE("thumb drag");
    ScrollFixture list;
    list.PressControl(kTrackX, 40);
    list.host().SetCursorPos(0, std::numeric_limits<Long>::min());
    list.PressThumb();
    list.host().SetCursorPos(0, std::numeric_limits<Long>::max());
    EXPECT_EQ(ErrorOf([&] { list.MoveThumb(); }), kOverflow);
    EXPECT_EQ(list.ThumbTop(), 40);
    EXPECT_EQ(list.ListTop(), -67.6f);
    list.host().SetCursorPos(0, std::numeric_limits<Long>::max());
    list.PressThumb();
    list.host().SetCursorPos(0, std::numeric_limits<Long>::min());
    EXPECT_EQ(ErrorOf([&] { list.MoveThumb(); }), kOverflow);
    EXPECT_EQ(list.ThumbTop(), 40);
  }
  {
    SCOPED_TRACE("drag selection");
    ScrollFixture list;
    list.host().UseSteppedClock(1000, 0.03);
    list.PressList(14);
    list.host().SetCursorPos(0, std::numeric_limits<Long>::max());
    list.MoveOnList(1e6f);
    EXPECT_EQ(list.state().CurIndex, 1) << "below the window: waits, selects nothing";
  }
}

// ---- Pause ------------------------------------------------------------------------------------

TEST(Pause, WaitsByTheHostClockAcrossMidnightAndTestsBeforeYielding) {
  struct Case {
    const char* what;
    double start;
    double seconds;
    int yields;
  };
  const Case cases[] = {
      {"a tenth of a second", 1000, 0.1, 4},  // 0.03, 0.06, 0.09, 0.12
      {"across midnight", 86399.95, 0.1, 4},  // the clock starts again from 0 on the way
      {"no time", 1000, 0, 0},
      {"less than no time", 1000, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raster::RasterHost host;
    host.UseSteppedClock(c.start, 0.03);
    int yields = 0;
    std::function<void()> tick = [&] {
      ++yields;
      host.Post(tick);
    };
    host.Post(tick);
    Pause(host, c.seconds);
    EXPECT_EQ(yields, c.yields);
  }
}

}  // namespace
}  // namespace clb
