// The built-in host's text layouts: measuring texts too wide for Pango's own arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/raster/text.h"

namespace clb::raster {
namespace {

TEST(TextLayout, ATextTooWideForPangoStillMeasures) {
  // 1,400 letters at the largest drawn size are wider than Pango's extents can count.
  const FontSpec huge{.Name = "DejaVu Sans", .Size = kLargestDrawnSize};
  const TextLayout layout(huge, std::string(1400, 'x'));
  for (const TextBox box : {layout.Ink(), layout.Logical()}) {
    EXPECT_TRUE(std::isfinite(box.x0) && std::isfinite(box.x1));
    EXPECT_TRUE(std::isfinite(box.y0) && std::isfinite(box.y1));
  }
  EXPECT_GT(layout.LogicalHeight(), 0);
}

}  // namespace
}  // namespace clb::raster
