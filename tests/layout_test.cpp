// Layout on resize: canvas, gap, track and thumb follow the size; only growth repaints.
#include <gtest/gtest.h>

#include "control_fixture.h"

namespace clb {
namespace {

// Whether a resize redrew the list: a full redraw always leaves ShownIndex at -1, so a marker
// value left there before tells.
bool ResizeRedraws(ControlFixture& f, Single width, Single height) {
  // Any value but -1 would do; it has to be set after the fixture is built and just before the
  // resize, so that only this resize can account for a -1.
  f.state().ShownIndex = 7;
  f.Resize(width, height);
  return f.state().ShownIndex == -1;
}

// The parts fill the width exactly and keep its fraction: 287.5 of canvas, 1 of gap and 12 of
// track make 300.5, with the thumb 1 inside the track.
TEST(Layout, PlacesCanvasGapTrackAndThumbFromTheWidth) {
  ControlFixture f;
  f.Resize(300.5f, 200);
  EXPECT_EQ(f.TheList().Left(), 0);
  EXPECT_EQ(f.TheList().Width(), 287.5f);
  EXPECT_EQ(f.VScrollBar().Left(), 288.5f);
  EXPECT_EQ(f.ScrollBox().Left(), 289.5f);
  EXPECT_EQ(f.VScrollBar().Height(), 200);
  EXPECT_EQ(f.VScrollBar().Width(), 12);
  EXPECT_EQ(f.ScrollBox().Top(), 1);
}

// The fixture is built at the first size and then resized to the second; growth in one direction
// is enough, even when the other shrinks.
struct GrowthCase {
  const char* name;
  Single from_width, from_height, to_width, to_height;
  bool redraws;
};

TEST(Layout, RedrawsOnlyWhenTheControlGrew) {
  const GrowthCase cases[] = {
      {"wider", 230, 105, 300, 105, true},
      {"narrower", 300, 105, 230, 105, false},
      {"same size", 230, 105, 230, 105, false},
      {"taller", 230, 105, 230, 200, true},
      {"wider but shorter", 230, 105, 300, 60, true},
      {"shorter", 230, 105, 230, 60, false},
      {"half a pixel wider than stored", 100.5f, 105, 100.5f, 105, true},
  };
  // The last case resizes to the same 100.5, but the stored width is 100, so the comparison still
  // sees growth.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f(c.from_width, c.from_height);
    EXPECT_EQ(ResizeRedraws(f, c.to_width, c.to_height), c.redraws);
  }
}

// Ties go to the even neighbour: 100.5 gives 100, while 101.5 gives 102.
TEST(Layout, StoresTheSizeRoundedHalfToEven) {
  ControlFixture f(100.5f, 60.5f);
  EXPECT_EQ(f.state().LastWidth, 100);
  EXPECT_EQ(f.state().LastHeight, 60);
  f.Resize(101.5f, 61.5f);
  EXPECT_EQ(f.state().LastWidth, 102);
  EXPECT_EQ(f.state().LastHeight, 62);
}

TEST(Layout, ANarrowControlKeepsTheHorizontalLayoutItHad) {
  ControlFixture never_wide(40, 105);
  EXPECT_EQ(never_wide.TheList().Left(), 4);
  EXPECT_EQ(never_wide.TheList().Width(), 188);
  EXPECT_EQ(never_wide.VScrollBar().Left(), 216);
  EXPECT_EQ(never_wide.ScrollBox().Left(), 219);

  // Here the kept layout is that of the fixture's starting width: 230 - 13 = 217 and 230 - 12 =
  // 218.
  ControlFixture f;
  f.Resize(50, 105);
  EXPECT_EQ(f.TheList().Width(), 217);
  EXPECT_EQ(f.VScrollBar().Left(), 218);
  EXPECT_EQ(f.ScrollBox().Left(), 219);
}

TEST(Layout, ALowControlKeepsTheTrackHeightItHad) {
  ControlFixture never_tall(230, 40);
  EXPECT_EQ(never_tall.VScrollBar().Height(), 105);

  ControlFixture f(230, 150);
  f.Resize(230, 50);
  EXPECT_EQ(f.VScrollBar().Height(), 150);
}

TEST(Layout, MeasuresTheRowsAtEverySize) {
  ControlFixture f;
  // LastItem is a zero-based index, so 9 means ten rows.
  f.state().LastItem = 9;  // ten rows do not fit in 30 pixels
  f.Resize(40, 30);
  EXPECT_EQ(f.state().Scrolling, kTrue);
  EXPECT_EQ(f.TheList().Height(), 10 * f.state().RowHeight + 1);
}

}  // namespace
}  // namespace clb
