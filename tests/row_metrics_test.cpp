// Row height from the canvas font, the canvas sized to its rows, and the fit test.
#include <gtest/gtest.h>

#include <memory>

#include "control_fixture.h"

namespace clb {
namespace {

// A DejaVu Sans size at which the canvas measures "M" as exactly `pixels` high.
FontRef FontMeasuring(raster::RasterPictureBox& canvas, Single pixels) {
  auto font = std::make_shared<Font>();
  font->Name = "DejaVu Sans";
  for (double size = 4; size < 40; size += 0.25) {
    font->Size = size;
    canvas.SetFont(font);
    if (canvas.TextHeight(u"M") == pixels) return font;
  }
  ADD_FAILURE() << "no DejaVu Sans size measures " << pixels;
  return font;
}

struct FitCase {
  const char* name;
  Integer last_item;
  Single inner_height;
  Boolean scrolling;
  Single canvas_height;  // 0: the control's outer height (all rows fit)
};

// "M" measures 12, so rows are 14 pixels high.
TEST(MeasureRows, FitsOnlyWithOnePixelToSpare) {
  const FitCase cases[] = {
      {"five rows, one pixel to spare", 4, 71, kFalse, 0},
      {"five rows, total equals the height", 4, 70, kTrue, 71},
      {"five rows, short control", 4, 60, kTrue, 71},
      {"empty list", -1, 105, kFalse, 0},
      {"empty list in a control of height 0", -1, 0, kTrue, 1},
      {"a full list", 32766, 105, kTrue, 32767 * 14 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f(230, c.inner_height);
    FontMeasuring(f.TheList(), 12);
    f.state().LastItem = c.last_item;
    CustomListBoxTestAccess::MeasureRows(f.control());
    EXPECT_EQ(f.state().RowHeight, 14);
    EXPECT_EQ(f.state().Scrolling, c.scrolling);
    const Single expected = c.canvas_height != 0 ? c.canvas_height : c.inner_height * 15;
    EXPECT_EQ(f.TheList().Height(), expected);
  }
}

TEST(MeasureRows, IsTheSameWhenCalledTwice) {
  ControlFixture f(230, 70);
  FontMeasuring(f.TheList(), 12);
  f.state().LastItem = 4;
  CustomListBoxTestAccess::MeasureRows(f.control());
  const Single height = f.TheList().Height();
  CustomListBoxTestAccess::MeasureRows(f.control());
  EXPECT_EQ(f.state().RowHeight, 14);
  EXPECT_EQ(f.state().Scrolling, kTrue);
  EXPECT_EQ(f.TheList().Height(), height);
}

TEST(MeasureRows, FollowsANewFontAtTheNextCall) {
  ControlFixture f;
  FontMeasuring(f.TheList(), 12);
  CustomListBoxTestAccess::MeasureRows(f.control());
  EXPECT_EQ(f.state().RowHeight, 14);
  FontMeasuring(f.TheList(), 20);
  CustomListBoxTestAccess::MeasureRows(f.control());
  EXPECT_EQ(f.state().RowHeight, 22);
}

TEST(MeasureRows, OverflowsWhenTheRowHeightLeavesSixteenBits) {
  ControlFixture f;
  const Long row_height = f.state().RowHeight;
  const Single canvas_height = f.TheList().Height();
  auto font = std::make_shared<Font>();
  font->Name = "DejaVu Sans";
  font->Size = 40000;  // "M" far taller than 32,767 pixels
  f.TheList().SetFont(font);
  EXPECT_EQ(ErrorOf([&] { CustomListBoxTestAccess::MeasureRows(f.control()); }), kOverflow);
  EXPECT_EQ(f.state().RowHeight, row_height);
  EXPECT_EQ(f.TheList().Height(), canvas_height);
}

TEST(MeasureRows, AnOverflowOfTheTotalKeepsTheNewRowHeightAndTheOldCanvas) {
  ControlFixture f;
  FontRef font = FontMeasuring(f.TheList(), 12);
  const Single canvas_height = f.TheList().Height();
  const Boolean scrolling = f.state().Scrolling;
  // No row height times 32,767 rows leaves 32 bits; the count of rows itself is what overflows
  // here, after the row height is stored.
  f.state().LastItem = 32767;
  EXPECT_EQ(ErrorOf([&] { CustomListBoxTestAccess::MeasureRows(f.control()); }), kOverflow);
  EXPECT_EQ(f.state().RowHeight, 14);
  EXPECT_EQ(f.TheList().Height(), canvas_height);
  EXPECT_EQ(f.state().Scrolling, scrolling);
}

}  // namespace
}  // namespace clb
