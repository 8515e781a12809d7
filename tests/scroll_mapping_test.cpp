// The thumb-to-offset and offset-to-thumb arithmetic on a control of 230 × 105 (track 105 tall,
// thumb 15), with 20 rows of 13 pixels: rows height 260, extent 156, track span 90, placement
// span 89. The state is set directly, so these cases are about the arithmetic alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/control_fixture.h"
#include "tests/recording_site.h"
#include "tests/scroll_fixture.h"

namespace clb {
namespace {

using Access = CustomListBoxTestAccess;

// Twenty rows of 13 pixels, in a list that scrolls.
void TwentyRows(ControlState& state) {
  state.RowHeight = 13;
  state.LastItem = 19;
  state.Scrolling = kTrue;
  state.CurIndex = 0;
}

TEST(ScrollToThumb, MovesTheCanvasByTheExtentOverTheTrackSpan) {
  struct Case {
    Long thumb;
    Single top;
  };
  const Case cases[] = {
      {1, 0.0f},         // the top of the travel
      {8, -12.133333f},  // 7 × 156 / 90
      {46, -78.0f},      // half way
      {88, -150.8f},     // one above the lowest place: 87 × 156 / 90
      {89, -156.0f},     // the lowest place shows the last row at the bottom
      {90, -156.0f},     // and so does every place below it
      {286, -156.0f},
  };
  ControlFixture fixture;
  TwentyRows(fixture.state());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thumb);
    Access::ScrollToThumb(fixture.control(), c.thumb);
    EXPECT_EQ(fixture.TheList().Top(), c.top);
    if (c.top == 0) {
      EXPECT_FALSE(std::signbit(fixture.TheList().Top())) << "the top shows as -0";
    }
  }
}

TEST(PlaceThumb, RoundsTheThumbToAPixelAndMovesTheCanvasFromIt) {
  struct Case {
    const char* what;
    Integer cur_index;
    Long offset;
    Single thumb;
    Single top;
  };
  const Case cases[] = {
      // 12 / 1.752808... + 1 = 7.846...: the thumb takes pixel 8, the canvas follows it.
      {"offset 12", 8, 12, 8, -12.133333f},
      {"offset 0", 0, 0, 1, 0.0f},
      // Not held within the track: only the last row sends the thumb to the bottom.
      // The canvas, though, stops at the end of the list.
      {"offset past the extent", 3, 500, 286, -156.0f},
      {"last row, offset 0", 19, 0, 89, -156.0f},
      {"last row, offset 12", 19, 12, 89, -156.0f},
      {"last row, offset past the extent", 19, 500, 89, -156.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlFixture fixture;
    TwentyRows(fixture.state());
    fixture.state().CurIndex = c.cur_index;
    Access::PlaceThumb(fixture.control(), c.offset);
    EXPECT_EQ(fixture.ScrollBox().Top(), c.thumb);
    EXPECT_EQ(fixture.TheList().Top(), c.top);
  }
}

// The lowest place of the thumb is the track's height less 16, as the thumb hands it over:
// rounded to a whole pixel. At a fractional height the place above it still maps by the ratio.
TEST(ScrollToThumb, ShowsTheLastRowFromTheLowestPlaceOfAFractionalTrack) {
  struct Case {
    Single height;
    Long thumb;
    Single top;
  };
  const Case cases[] = {
      {105.4f, 89, -156.0f},      // lowest place 89.4; extent 260 - 104.4 rounds to 156
      {105.4f, 88, -150.8f},      // 87 × 156 / 90
      {105.6f, 90, -155.0f},      // lowest place 89.6; extent 260 - 104.6 rounds to 155
      {105.6f, 89, -149.89011f},  // 88 × 155 / 91, the span 90.6 rounded to 91
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << ", thumb " << c.thumb);
    ControlFixture fixture(230, c.height);
    TwentyRows(fixture.state());
    Access::ScrollToThumb(fixture.control(), c.thumb);
    EXPECT_EQ(fixture.TheList().Top(), c.top);
  }
}

// A list that does not scroll: the thumb goes to the top and the canvas is not moved, also when
// the extent is exactly 0 (rows 104 pixels tall in a control 105 high), where the ratio of
// extent to span is 0 and no thumb pixel follows from dividing by it.
TEST(PlaceThumb, ParksAtTheTopWhenNothingScrolls) {
  struct Case {
    const char* what;
    Long row_height;
    Integer last_item;
    Single height;
    Boolean scrolling;
    std::vector<Long> offsets;
    Single thumb;
  };
  const Case cases[] = {
      // 65 pixels of rows: the offset that AddItem hands over while the canvas is at 0.
      {"extent below 0", 13, 4, 105, kFalse, {0}, 1},
      {"extent 0", 13, 7, 105, kFalse, {0, 7, 300}, 1},  // 104 pixels of rows
      // At a fractional height a list can scroll with an extent of 0: 105 pixels of rows in a
      // control 105.6 high (104.6 < 105, and 105 - 104.6 rounds to 0). The last row then still
      // sends the thumb to the bottom, 105.6 - 15 - 1, and the canvas stays at 0.
      {"extent 0 while scrolling", 15, 6, 105.6f, kTrue, {0, 7, 300}, 89.6f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlFixture fixture(230, c.height);
    ControlState& state = fixture.state();
    state.RowHeight = c.row_height;
    state.LastItem = c.last_item;
    state.Scrolling = c.scrolling;
    state.CurIndex = c.last_item;
    fixture.ScrollBox().SetTop(40);
    fixture.TheList().SetTop(-5);
    for (const Long offset : c.offsets) {
      Access::PlaceThumb(fixture.control(), offset);
      EXPECT_EQ(fixture.ScrollBox().Top(), c.thumb) << "offset " << offset;
      EXPECT_EQ(fixture.TheList().Top(), 0.0f) << "offset " << offset;
    }
  }
}

// Each addition places the thumb and the canvas again; a surface whose place stays is not moved,
// so a list growing below the rows in view moves neither, while a scrolled one moves its canvas as
// its extent grows.
TEST(PlaceThumb, MovesASurfaceOnlyWhenItsPlaceChanges) {
  struct Case {
    const char* what;
    Single thumb;  // where the thumb is put before the additions
    bool canvas_moves;
  };
  const Case cases[] = {{"at the top", 1, false}, {"scrolled", 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFixture f;
    for (int i = 0; i < 30; ++i) f.control().AddItem(u"Item " + std::u16string(1, u'a' + i % 26));
    RecordingPictureBox& thumb = f.site().Box("ScrollBox");
    thumb.SetTop(c.thumb);
    Access::ScrollToThumb(f.control(), Long(c.thumb));
    int canvas_moves = 0;
    for (int i = 0; i < 20; ++i) {
      const Single thumb_before = thumb.Top(), canvas_before = f.TheList().Top();
      f.log().clear();
      f.control().AddItem(u"More");
      const auto moves = [&](const std::string& surface) {
        return CallsNamed(f.log(), surface, {"SetTop"}).size();
      };
      EXPECT_EQ(moves("ScrollBox"), thumb.Top() != thumb_before ? 1u : 0u) << "addition " << i;
      EXPECT_EQ(moves("TheList"), f.TheList().Top() != canvas_before ? 1u : 0u) << "addition " << i;
      canvas_moves += int(moves("TheList"));
    }
    EXPECT_EQ(canvas_moves > 0, c.canvas_moves);
  }
}

// The moves, on twenty real rows of 13 pixels; the canvas starts at 0 and the thumb at 1.
TEST(Moves, ScrollOnlyWhenTheNewRowLeavesTheVisibleArea) {
  ScrollFixture list;
  ASSERT_EQ(list.state().RowHeight, 13);
  ASSERT_EQ(list.ThumbTop(), 1);
  ASSERT_EQ(list.ListTop(), 0);

  // Down from row 0 to row 7 stays in view (row 7 ends at pixel 104).
  list.PressList(5);
  for (int i = 0; i < 7; ++i) list.control().MoveDown();
  EXPECT_EQ(list.state().CurIndex, 7);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);

  // Row 8 ends at 117, below 0 + 105: the thumb goes to 8 and row 8 shows in full.
  list.control().MoveDown();
  EXPECT_EQ(list.state().CurIndex, 8);
  EXPECT_EQ(list.ThumbTop(), 8);
  EXPECT_EQ(list.ListTop(), -12.133333f);

  // Row 7 starts at 91, below the 12.13 pixels scrolled away: no scrolling.
  list.control().MoveUp();
  EXPECT_EQ(list.state().CurIndex, 7);
  EXPECT_EQ(list.ListTop(), -12.133333f);

  // Row 0 starts above the visible area: back to the top.
  list.PressList(14);
  list.control().MoveUp();
  EXPECT_EQ(list.state().CurIndex, 0);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);

  // To the last row: the thumb goes to the bottom of its travel.
  list.PressList(18 * 13 + 1);
  list.control().MoveDown();
  EXPECT_EQ(list.state().CurIndex, 19);
  EXPECT_EQ(list.ThumbTop(), 89);
  EXPECT_EQ(list.ListTop(), -156.0f);

  EXPECT_EQ(list.state().ShownIndex, 19);
  for (const auto& seen : list.seen()) EXPECT_EQ(seen.event, ControlEvent::MouseDown);
}

// ---- The end of a long list -------------------------------------------------------------------

// A long list moves by many pixels per thumb pixel; at the bottom of the travel its last row
// must still show, at the bottom of the control.
void ExpectTheLastRowAtTheBottom(ScrollFixture& list) {
  const Long rows_height = (list.state().LastItem + 1) * list.state().RowHeight;
  EXPECT_EQ(list.ListTop(), -(rows_height - 104));
  const double shown_top = -double(list.ListTop());
  EXPECT_LE(rows_height - list.state().RowHeight, shown_top + 105) << "the last row is above";
  EXPECT_LE(rows_height, shown_top + 105) << "the last row is cut off";
}

TEST(EndOfTheList, ShowsTheLastRowSelectedByDown) {
  ScrollFixture list(2000);
  list.PressList(5);
  for (int i = 0; i < 1999; ++i) list.control().MoveDown();
  ASSERT_EQ(list.state().CurIndex, 1999);
  EXPECT_EQ(list.ThumbTop(), 89);
  ExpectTheLastRowAtTheBottom(list);
  EXPECT_EQ(list.state().ShownIndex, 1999);
}

// At the largest list, by each way of reaching the bottom from the top of the list.
TEST(EndOfTheList, IsReachedInTheLargestListByDragPressAndKeys) {
  ScrollFixture list(32767);
  const auto to_the_top = [&] {
    list.PressControl(222, 0);
    ASSERT_EQ(list.ListTop(), 0);
  };
  {
    SCOPED_TRACE("thumb dragged past the bottom");
    to_the_top();
    list.host().SetCursorPos(300, 300);
    list.PressThumb();
    list.host().SetCursorPos(300, 500);
    list.MoveThumb();
    EXPECT_EQ(list.ThumbTop(), 89);
    ExpectTheLastRowAtTheBottom(list);
  }
  {
    SCOPED_TRACE("track pressed at its bottom");
    to_the_top();
    list.PressControl(222, 100);
    EXPECT_EQ(list.ThumbTop(), 89);
    ExpectTheLastRowAtTheBottom(list);
  }
  {
    SCOPED_TRACE("Down from the first row to the last");
    to_the_top();
    list.PressList(5);
    Integer key = 40, shift = 0;
    // The row before the last already takes the thumb past its lowest place and shows the end.
    for (int i = 0; i < 32765; ++i) list.control().TheList_KeyDown(key, shift);
    ASSERT_EQ(list.state().CurIndex, 32765);
    ExpectTheLastRowAtTheBottom(list);
    list.control().TheList_KeyDown(key, shift);
    ASSERT_EQ(list.state().CurIndex, 32766);
    EXPECT_EQ(list.ThumbTop(), 89);
    ExpectTheLastRowAtTheBottom(list);
  }
}

TEST(Moves, DoNothingWithoutARowToMoveTo) {
  struct Case {
    const char* what;
    Integer cur_index;
    bool up;
  };
  const Case cases[] = {
      {"up from the first row", 0, true},
      {"down from the last row", 19, false},
      {"up without a selection", -1, true},
      {"down without a selection", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollFixture list;
    list.state().CurIndex = c.cur_index;
    CustomListBoxTestAccess::UpdateSelection(list.control());
    const auto shown = list.state().ShownIndex;
    const auto records = list.TheList().RecordCount();
    const auto thumb = list.ThumbTop();
    c.up ? list.control().MoveUp() : list.control().MoveDown();
    EXPECT_EQ(list.state().CurIndex, c.cur_index);
    EXPECT_EQ(list.state().ShownIndex, shown);
    EXPECT_EQ(list.TheList().RecordCount(), records) << "repainted";
    EXPECT_EQ(list.ThumbTop(), thumb);
    EXPECT_TRUE(list.seen().empty());
  }
}

// Past the last row (a press below it) the moves still step by one and paint nothing until the
// selection is back among the rows.
TEST(Moves, StepAnIndexPastTheLastRow) {
  ScrollFixture list(5);
  list.PressList(2 * 13 + 1);
  list.PressList(5 * 13 + 1);
  ASSERT_EQ(list.state().CurIndex, 5);
  EXPECT_EQ(list.state().ShownIndex, 2);

  list.control().MoveDown();
  EXPECT_EQ(list.state().CurIndex, 6);
  list.control().MoveUp();
  EXPECT_EQ(list.state().CurIndex, 5);
  EXPECT_EQ(list.state().ShownIndex, 2);
  list.control().MoveUp();
  EXPECT_EQ(list.state().CurIndex, 4);
  EXPECT_EQ(list.state().ShownIndex, 4);
  EXPECT_EQ(list.ListTop(), 0);
}

TEST(Moves, FailWithOverflowAtTheEndOfTheIntegerRange) {
  ScrollFixture list(3);
  list.state().CurIndex = 32767;
  EXPECT_EQ(ErrorOf([&] { list.control().MoveDown(); }), kOverflow);
  EXPECT_EQ(list.state().CurIndex, 32767);
}

}  // namespace
}  // namespace clb
