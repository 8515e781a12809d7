// The native test program runs the drawing back-end cases on the cairo back end, and the cairo
// drawing's own cases: contexts that only a toolkit hands it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clb/hosts/raster/cairo_drawing.h"
#include "tests/drawing_cases.h"

namespace clb::drawing_test {

const raster::DrawingBackEnd& BackEndUnderTest() {
  return raster::CairoBackEnd::Instance();
}

namespace {

// Tiles drawn at once on a toolkit's kind of context (a surface with a device offset and scale,
// user space moved by a translation, a clip of two rectangles set before the drawing is made) give
// the pixels of the copies one by one; a context whose user space lies between device pixels is
// drawn on too.
TEST(CairoDrawing, TilesAtOnceMatchTheCopiesOnAToolkitsContext) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 5 * 3; ++i) pixels.push_back(0xFF000000u | i * 0x0B0907u);
  const raster::RasterPictureRef opaque = raster::RasterPicture::FromPixels(5, 3, pixels);
  const raster::RasterPictureRef grey = EveryPremultipliedGrey();
  struct Case {
    const char* name;
    const Picture& tile;
    double scale, offset_x, offset_y, translate_x, translate_y;
  };
  const std::vector<Case> cases = {
      {"offset surface", *opaque, 1, 7, -3, -2, 5},
      {"offset surface at scale 2", *opaque, 2, 6, 4, 3, -1},
      {"half-pixel user space", *opaque, 1, 0, 0, 0.5, 0},
      {"translucent at scale 3", *grey, 3, 2, 5, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](bool at_once) {
      const raster::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 90, 70));
      cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
      cairo_surface_set_device_offset(surface.get(), c.offset_x, c.offset_y);
      {
        const raster::CairoContext cr(cairo_create(surface.get()));
        cairo_translate(cr.get(), c.translate_x, c.translate_y);
        cairo_set_source_rgb(cr.get(), 0, 0, 1);
        cairo_paint(cr.get());
        cairo_rectangle(cr.get(), 1, 2, 12, 9);
        cairo_rectangle(cr.get(), 20, 5, 9, 14);
        cairo_clip(cr.get());
        raster::CairoDrawing drawing(cr.get());
        const raster::PixelRect copies{-4, -1, 31, 20}, clip{0, 3, 40, 18};
        if (at_once) {
          drawing.PaintTiles(c.tile, copies, clip);
        } else {
          raster::PaintTilesOneByOne(drawing, c.tile, copies, clip);
        }
      }
      cairo_surface_flush(surface.get());
      const auto* data =
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
      return std::vector<std::uint32_t>(data, data + 90 * 70);
    };
    const std::vector<std::uint32_t> one_by_one = draw(false), at_once = draw(true);
    std::size_t differing = 0, tiled = 0;
    for (std::size_t i = 0; i < at_once.size(); ++i) {
      differing += at_once[i] != one_by_one[i];
      tiled += one_by_one[i] != 0 && one_by_one[i] != 0xFF0000FFu;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(tiled, 0u);
  }
}

}  // namespace
}  // namespace clb::drawing_test
