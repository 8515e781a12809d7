// The part of a frame a desktop host repaints: the smallest rectangle holding every changed pixel.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "clb/hosts/desktop/frame_change.h"

namespace clb::desktop {
namespace {

TEST(DesktopFrameChange, TheSmallestRectangleHoldingEveryChange) {
  const raster::Image before{6, 4, std::vector<std::uint32_t>(24, 0x112233u)};
  struct Case {
    std::vector<std::pair<int, int>> changed;  // (x, y) of each pixel that differs
    std::optional<PixelRect> rect;
  } cases[] = {
      {{}, std::nullopt},
      {{{0, 0}}, PixelRect{0, 0, 1, 1}},
      {{{5, 3}}, PixelRect{5, 3, 1, 1}},
      // A later row that changes further left widens the rectangle to the left.
      {{{4, 1}, {1, 2}}, PixelRect{1, 1, 4, 2}},
      {{{2, 0}, {2, 3}}, PixelRect{2, 0, 1, 4}},
  };
  for (const Case& c : cases) {
    raster::Image after = before;
    for (const auto& [x, y] : c.changed) after.Pixels[std::size_t(y * 6 + x)] = 0x445566u;
    EXPECT_EQ(ChangedRect(before, after), c.rect) << c.changed.size();
  }
}

// A ratio is composed at the next whole scale up; float noise just above a whole ratio and
// ratios outside what the host draws at are kept to its bounds.
TEST(DesktopFrameChange, APixelRatioIsComposedAtTheWholeScaleAboveIt) {
  const struct {
    double ratio;
    int scale;
  } cases[] = {{1.0, 1},  {1.0000001, 1}, {1.25, 2}, {1.5, 2},  {2.0, 2}, {2.0000001, 2},
               {2.01, 3}, {0.5, 1},       {0.0, 1},  {-3.0, 1}, {8.0, 8}, {9.5, 8}};
  for (const auto& c : cases) EXPECT_EQ(DeviceScaleOf(c.ratio), c.scale) << c.ratio;
}

}  // namespace
}  // namespace clb::desktop
