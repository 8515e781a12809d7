// Graphical mode, where every full redraw lays the tiled background anew: a 16 × 16 tile over a
// canvas 217 pixels wide is some 28,000 tiles down to the 16-bit counters' reach. Each case runs
// plain (0) and graphical (1), so that the cost of the tiles shows beside that of the rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/shown_list.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::bench {
namespace {

// A 16 × 16 opaque tile whose pixels change with x and y.
PictureRef Tile() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      pixels.push_back(0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x + y) * 8));
    }
  }
  return raster::RasterPicture::FromPixels(16, 16, std::move(pixels));
}

// A placed control with the tile as its picture, in graphical mode or not.
struct TiledList : ShownList {
  TiledList() { control.SetPicture(Tile()); }
  void SetGraphical(bool graphical) { control.SetGraphical(graphical ? kTrue : kFalse); }
};

// The last AddItem a list takes, its 32,767th: one full redraw and the thumb put in place, on a
// list filled afresh (untimed) for each; with `with_frame`, the frame after it too.
void TimeLastAddItem(benchmark::State& state, bool with_frame) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<TiledList>();
    for (int i = 1; i < 32767; ++i) list->control.AddItem(ItemText(i));
    list->SetGraphical(state.range(0) != 0);
    list->Show();
    state.ResumeTiming();
    list->control.AddItem(u"Item 32767");
    if (with_frame) list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}

void BM_LastAddItem(benchmark::State& state) {
  TimeLastAddItem(state, false);
}
BENCHMARK(BM_LastAddItem)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMicrosecond);

// The same AddItem and the frame after it: the first frame after a redraw also looks through
// the texts that may ink beyond their row.
void BM_LastAddItemThenFrame(benchmark::State& state) {
  TimeLastAddItem(state, true);
}
BENCHMARK(BM_LastAddItemThenFrame)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMicrosecond);

// 2,000 items added one by one, then one frame.
void BM_Fill2000ThenFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<TiledList>();
    list->SetGraphical(state.range(0) != 0);
    state.ResumeTiming();
    for (int i = 1; i <= 2000; ++i) list->control.AddItem(ItemText(i));
    list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = 2000;
}
BENCHMARK(BM_Fill2000ThenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace clb::bench
