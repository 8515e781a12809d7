// The native test program runs the drawing back-end cases on the cairo back end.
#include "clb/hosts/raster/cairo_drawing.h"
#include "tests/drawing_cases.h"

namespace clb::drawing_test {

const raster::DrawingBackEnd& BackEndUnderTest() {
  return raster::CairoBackEnd::Instance();
}

}  // namespace clb::drawing_test
