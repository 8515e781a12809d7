// The thumb-to-offset and offset-to-thumb arithmetic on a control of 230 × 105 (track 105 tall,
// thumb 15), with 20 rows of 13 pixels: rows height 260, extent 156, track span 90, placement
// span 89. The state is set directly, so these cases are about the arithmetic alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/control_fixture.h"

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
    Integer last_item;
    Single height;
    Boolean scrolling;
    std::vector<Long> offsets;
    Single thumb;
  };
  const Case cases[] = {
      // 65 pixels of rows: the offset that AddItem hands over while the canvas is at 0.
      {"extent below 0", 4, 105, kFalse, {0}, 1},
      {"extent 0", 7, 105, kFalse, {0, 7, 300}, 1},  // 104 pixels of rows
      // At a fractional height the list can scroll with an extent of 0 (104.6 < 104 + 1);
      // the last row then still sends the thumb to the bottom, and the canvas stays at 0.
      {"extent 0 while scrolling", 7, 105.6f, kTrue, {0, 7, 300}, 89},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlFixture fixture(230, c.height);
    ControlState& state = fixture.state();
    state.RowHeight = 13;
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

}  // namespace
}  // namespace clb
