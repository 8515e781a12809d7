// The thumb-to-offset and offset-to-thumb arithmetic on a control of 230 × 105 (track 105 tall,
// thumb 15), with 20 rows of 13 pixels: rows height 260, extent 156, track span 90, placement
// span 89. The state is set directly, so these cases are about the arithmetic alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/control_fixture.h"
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
      {1, 0.0f}, {8, -12.133333f}, {46, -78.0f}, {89, -152.53334f},  // the lowest thumb position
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
      {"offset past the extent", 3, 500, 286, -494.0f},
      {"last row, offset 0", 19, 0, 89, -152.53334f},
      {"last row, offset 12", 19, 12, 89, -152.53334f},
      {"last row, offset past the extent", 19, 500, 89, -152.53334f},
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
  EXPECT_EQ(list.ListTop(), -152.53334f);

  EXPECT_EQ(list.state().ShownIndex, 19);
  for (const auto& seen : list.seen()) EXPECT_EQ(seen.event, ControlEvent::MouseDown);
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
