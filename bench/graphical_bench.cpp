// Graphical mode, where every full redraw lays the tiled background anew: a 16 × 16 tile over a
// canvas 217 pixels wide is some 28,000 tiles down to the 16-bit counters' reach. Each case runs
// plain (0) and graphical (1), so that the cost of the tiles shows beside that of the rows.
//
// The moves stay among the rows the tiles cover: below canvas y 32767 a graphical move cannot
// give a row its tiles back, and fails with an overflow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/shown_list.h"

namespace clb::bench {
namespace {

// A placed control with the tile as its picture, in graphical mode or not.
struct TiledList : ShownList {
  TiledList() { control.SetPicture(TilePicture()); }
  void SetGraphical(bool graphical) { control.SetGraphical(graphical ? kTrue : kFalse); }
};

// The case a benchmark's argument names: 0 plain, 1 graphical, 2 graphical without a picture
// (every tile's paint is refused, and the refusal dropped).
void SetMode(TiledList& list, std::int64_t mode) {
  if (mode == 2) list.control.SetPicture(Picture::Empty());
  list.SetGraphical(mode != 0);
}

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

void BM_LastAddItemNoFrame(benchmark::State& state) {
  TimeLastAddItem(state, false);
}
BENCHMARK(BM_LastAddItemNoFrame)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMicrosecond);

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
    SetMode(*list, state.range(0));
    state.ResumeTiming();
    for (int i = 1; i <= 2000; ++i) list->control.AddItem(ItemText(i));
    list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = 2000;
}
BENCHMARK(BM_Fill2000ThenFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 32,767 items added one by one, then one frame: the fill of a full list.
void BM_Fill32767ThenFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<TiledList>();
    list->SetGraphical(state.range(0) != 0);
    state.ResumeTiming();
    for (int i = 1; i <= 32767; ++i) list->control.AddItem(ItemText(i));
    list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = 32767;
}
BENCHMARK(BM_Fill32767ThenFrame)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr Integer kDownKey = 40;
constexpr Integer kUpKey = 38;
// The moves go down to this row and back up: the rows above it lie within canvas y 32767 at the
// default font.
constexpr Integer kLastMovedRow = 2200;

// A full list of 32,767 items, filled before graphical mode is turned on (which redraws once), its
// first row selected and shown.
struct FullTiledList : TiledList {
  explicit FullTiledList(bool graphical) {
    for (int i = 1; i <= 32767; ++i) control.AddItem(ItemText(i));
    SetGraphical(graphical);
    Integer button = 1, shift = 0;
    Single x = 20, y = 5;
    control.TheList_MouseDown(button, shift, x, y);
    Show();
  }

  // One arrow-key move, down to kLastMovedRow and back up to the first row.
  void Move() {
    const Integer row = control.Listindex();
    if (row >= kLastMovedRow) key_ = kUpKey;
    if (row == 0) key_ = kDownKey;
    Integer code = key_, shift = 0;
    control.TheList_KeyDown(code, shift);
  }

 private:
  Integer key_ = kDownKey;
};

// One arrow-key move and the frame after it, among the first 2,200 rows of a full list. About one
// move in six brings a row into view and moves the canvas; the others repaint two rows in view.
void BM_MoveAmongTiledRowsWithFrame(benchmark::State& state) {
  FullTiledList list(state.range(0) != 0);
  for (auto _ : state) {
    list.Move();
    list.Show();
  }
  state.counters["items"] = 32767;
}
BENCHMARK(BM_MoveAmongTiledRowsWithFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The process's resident memory in bytes, as the kernel counts it now.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * double(sysconf(_SC_PAGESIZE));
}

// 10,000 arrow-key moves with their frames after the fill: what the canvas's record holds, and
// the process's resident memory, after the fill and after the moves.
void BM_MemoryAfter10000MovesWithFrames(benchmark::State& state) {
  double entries_fill = 0, entries_moves = 0;
  double record_fill = 0, record_moves = 0, resident_growth = 0;
  for (auto _ : state) {
    FullTiledList list(state.range(0) != 0);
    raster::RasterPictureBox& canvas = *list.form.FindPictureBox("TheList");
    entries_fill = double(canvas.RecordCount());
    record_fill = double(canvas.RecordBytes());
    const double resident = ResidentBytes();
    for (int i = 0; i < 10000; ++i) {
      list.Move();
      list.Show();
    }
    entries_moves = double(canvas.RecordCount());
    record_moves = double(canvas.RecordBytes());
    resident_growth = ResidentBytes() - resident;
  }
  state.counters["record_entries_after_fill"] = entries_fill;
  state.counters["record_entries_after_moves"] = entries_moves;
  state.counters["record_bytes_after_fill"] = record_fill;
  state.counters["record_bytes_after_moves"] = record_moves;
  state.counters["resident_growth_bytes"] = resident_growth;
}
BENCHMARK(BM_MemoryAfter10000MovesWithFrames)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace clb::bench
