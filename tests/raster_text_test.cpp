// The built-in host's text layouts: measuring texts too wide for Pango's own arithmetic, and the
// fonts the host holds while many distinct fonts come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "clb/hosts/raster/text.h"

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

// The host holds fonts up to the bound; a font it holds already changes nothing there, and the
// first new one past the bound empties the font map's caches, so it is the only one held.
TEST(TextLayout, FontsAreHeldUpToTheBoundAndTheNextNewOneStartsAfresh) {
  double size = 3.0;
  const auto ask_new_font = [&size] {
    size += 0.125;
    SharedLayout(FontSpec{.Name = "DejaVu Serif", .Size = size}, "M")->Ink();
  };
  for (std::size_t i = 0; i <= kMostHeldFonts && FontsHeld() < kMostHeldFonts; ++i) {
    ask_new_font();
  }
  ASSERT_EQ(FontsHeld(), kMostHeldFonts);
  SharedLayout(FontSpec{.Name = "DejaVu Serif", .Size = size}, "held already")->Ink();
  EXPECT_EQ(FontsHeld(), kMostHeldFonts);
  ask_new_font();
  EXPECT_EQ(FontsHeld(), 1u);
}

TEST(TextLayout, TheHostHoldsABoundedNumberOfFontsAndKeptLayoutsStayWhole) {
  const FontSpec usual{.Name = "DejaVu Sans", .Size = 8};
  const TextLayout kept(usual, "Mg");
  const TextBox logical = kept.Logical();
  const TextBox ink = kept.Ink();

  // Three times as many sizes as the host holds fonts, each one new.
  std::size_t most = 0;
  for (std::size_t i = 0; i < 3 * kMostHeldFonts; ++i) {
    const FontSpec size{.Name = "DejaVu Sans", .Size = 9 + 0.25 * double(i)};
    SharedLayout(size, "Mxy")->Ink();
    most = std::max(most, FontsHeld());
  }
  EXPECT_LE(most, kMostHeldFonts);
  EXPECT_GE(most, kMostHeldFonts / 2) << "the fonts asked for are counted";

  // A layout made before the fonts were forgotten still measures and draws as it did, and a new
  // one measures the same.
  EXPECT_EQ(kept.Logical().x1, logical.x1);
  EXPECT_EQ(kept.Ink().y1, ink.y1);
  EXPECT_EQ(TextLayout(usual, "Mg").Ink().x1, ink.x1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 20);
  cairo_t* cr = cairo_create(surface);
  kept.Draw(cr, 0, 0);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace clb::raster
