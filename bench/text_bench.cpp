// A row's text as the built-in host lays it out and draws it, one row at a time. A drag step or a
// track press far down a long list brings rows into view that were never shown before, so what
// counts there is the cost of a text met for the first time: each iteration here takes a text
// that no earlier one took (the host keeps far fewer texts than the 32,767 it cycles through).
// The kept case is the row drawn again, for comparison.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <string>

#include "clb/hosts/raster/cairo_drawing.h"
#include "clb/hosts/raster/default_font.h"
#include "clb/hosts/raster/text.h"

namespace clb::raster {
namespace {

constexpr int kTexts = 32767;

// "Item 00001" and on, as the list benchmarks fill their lists.
std::string RowText(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %05d", i % kTexts + 1);
  return text;
}

// One row's strip of a 230-pixel wide list, drawn on with the canvas's own drawing.
struct RowStrip {
  RowStrip()
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 230, 16)),
        drawing(CairoContext(cairo_create(surface.get()))) {}
  CairoSurface surface;
  CairoDrawing drawing;
  const FontSpec font{.Name = kDefaultFontName, .Size = kDefaultFontSize};
  const PixelRect clip{0, 0, 230, 16};
};

// A text never met before, laid out and drawn into its row.
void BM_NewRowTextDrawnNoFrame(benchmark::State& state) {
  RowStrip row;
  int i = 0;
  for (auto _ : state) row.drawing.Text(row.font, RowText(i++), Rgb{0, 0, 0}, 2, 1, row.clip);
  cairo_surface_flush(row.surface.get());
}
BENCHMARK(BM_NewRowTextDrawnNoFrame)->Unit(benchmark::kMicrosecond);

// A text never met before, measured only (as a control measures a row's height).
void BM_NewRowTextMeasuredNoFrame(benchmark::State& state) {
  const FontSpec font{.Name = kDefaultFontName, .Size = kDefaultFontSize};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SharedLayout(font, RowText(i++))->LogicalHeight());
  }
}
BENCHMARK(BM_NewRowTextMeasuredNoFrame)->Unit(benchmark::kMicrosecond);

// The same text drawn again and again: kept by the host after the first time.
void BM_KeptRowTextDrawnNoFrame(benchmark::State& state) {
  RowStrip row;
  const std::string text = RowText(0);
  for (auto _ : state) row.drawing.Text(row.font, text, Rgb{0, 0, 0}, 2, 1, row.clip);
  cairo_surface_flush(row.surface.get());
}
BENCHMARK(BM_KeptRowTextDrawnNoFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace clb::raster
