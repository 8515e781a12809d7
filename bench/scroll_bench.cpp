// Moving the selection, dragging the thumb and pressing the track, each with the control's frame
// brought up to date as the form shows it, at several lengths of list. Each benchmark checks
// that its inputs do what its name says and reports how often they do it:
//  - a move among the rows in view never moves the canvas;
//  - a move that scrolls is timed only when it moved the canvas: on a long list one thumb pixel
//    stands for hundreds of rows, so most single-row moves past the view leave the canvas where
//    it is and show no new row at all (their count is reported as moves per scroll);
//  - the thumb and the track are given texts never laid out before at every pass along the
//    track, so that a short list's texts are not all waiting in the host's layout cache; the
//    layouts made per step are reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/shown_list.h"

namespace clb::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A placed control with `count` items "Item 00001" and on, the first row selected, shown once.
struct FilledList : ShownList {
  explicit FilledList(int count) {
    FillInOrder(count);
    PressRow(5);
    Show();
  }
};

// Single-row moves of the selection between the first row and the last row in view, a frame
// after each: only two rows change and the canvas stays put.
void MovesInView(benchmark::State& state, int scale) {
  FilledList list(int(state.range(0)));
  list.Show(scale);
  const Single top = list.CanvasTop();
  const Integer last_shown = Integer(list.RowsShown() - 1);
  bool down = true;
  for (auto _ : state) {
    const Integer row = list.control.Listindex();
    if (row == last_shown) down = false;
    if (row == 0) down = true;
    list.Arrow(down);
    list.Show(scale);
  }
  if (list.CanvasTop() != top) state.SkipWithError("a move among the rows in view scrolled");
  state.counters["items"] = double(state.range(0));
}

void BM_MoveInViewWithFrame(benchmark::State& state) {
  MovesInView(state, 1);
}
BENCHMARK(BM_MoveInViewWithFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMicrosecond);

// The same on a HiDPI screen, at device scale 2: four times the pixels to redo per move.
void BM_MoveInViewWithHiDpiFrame(benchmark::State& state) {
  MovesInView(state, 2);
}
BENCHMARK(BM_MoveInViewWithHiDpiFrame)->Arg(100)->Arg(32767)->Unit(benchmark::kMicrosecond);

// Single-row moves past the edge of the view, down to the last row and back up, a frame after
// each; only the moves that moved the canvas are timed.
void BM_MoveThatScrollsWithFrame(benchmark::State& state) {
  FilledList list(int(state.range(0)));
  const Integer last = Integer(list.control.LCount() - 1);
  for (int k = 1; k < list.RowsShown(); ++k) list.Arrow(true);
  list.Show();
  bool down = true;
  std::int64_t moves = 0;
  for (auto _ : state) {
    // A pass down and back up that never moves the canvas ends the benchmark.
    for (int tries = 0;; ++tries) {
      if (tries > 2 * list.control.LCount()) {
        state.SkipWithError("no move scrolled");
        break;
      }
      const Integer row = list.control.Listindex();
      if (row == last) down = false;
      if (row == 0) down = true;
      const Single before = list.CanvasTop();
      const auto start = Clock::now();
      list.Arrow(down);
      list.Show();
      const auto end = Clock::now();
      ++moves;
      if (list.CanvasTop() != before) {
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        break;
      }
    }
  }
  state.counters["items"] = double(state.range(0));
  state.counters["moves_per_scroll"] = double(moves) / double(state.iterations());
}
BENCHMARK(BM_MoveThatScrollsWithFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// Steps along the track, a frame after each: a step of a held thumb's drag, one pixel at a time
// (`presses` false), or a press on the track at scattered places (true). At the start of each
// pass along the track the list gets texts it never had, untimed.
void ThumbSteps(benchmark::State& state, bool presses) {
  const int count = int(state.range(0));
  ShownList list;
  int pass = 0;
  std::uint64_t layouts = 0, layouts_before = 0;
  const auto new_pass = [&] {
    list.control.Clear();
    for (int i = 1; i <= count; ++i) list.control.AddItem(ItemText(pass * count + i));
    ++pass;
    list.Show();
    if (!presses) list.GrabThumb();
    layouts_before = raster::LayoutsMade();
  };
  new_pass();
  int k = 0;
  for (auto _ : state) {
    if (++k % kTrack == 0) {
      state.PauseTiming();
      layouts += raster::LayoutsMade() - layouts_before;
      new_pass();
      state.ResumeTiming();
    }
    if (presses) {
      list.PressTrack(TrackPixel(k, true));
    } else {
      list.DragThumbTo(TrackPixel(k, false));
    }
    list.Show();
  }
  layouts += raster::LayoutsMade() - layouts_before;
  state.counters["items"] = double(count);
  state.counters["layouts_per_step"] = double(layouts) / double(state.iterations());
}

void BM_ThumbDragStepWithFrame(benchmark::State& state) {
  ThumbSteps(state, false);
}
BENCHMARK(BM_ThumbDragStepWithFrame)->Arg(100)->Arg(32767)->Unit(benchmark::kMicrosecond);

void BM_TrackPressWithFrame(benchmark::State& state) {
  ThumbSteps(state, true);
}
BENCHMARK(BM_TrackPressWithFrame)->Arg(100)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace clb::bench
