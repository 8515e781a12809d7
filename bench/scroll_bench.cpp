// Moving the selection, dragging the thumb and pressing the track, each with the control's frame
// brought up to date as the form shows it, at several lengths of list filled with the toolkit
// list widgets' texts in their order. Each benchmark checks that its inputs do what its name says
// and reports how often they do it:
//  - a move among the rows in view never moves the canvas;
//  - a move that scrolls is timed only when it moved the canvas: on a long list one thumb pixel
//    stands for hundreds of rows, so most single-row moves past the view leave the canvas where
//    it is and show no new row at all (their count is reported as moves per scroll);
//  - the thumb and the track run the widgets' very thousand steps on one list, from a host that
//    has laid out none of its texts yet, as the fresh-process driver runs them: each step's frame
//    shows the rows the step brought into view, and the layouts made per step are reported. A
//    list refilled between passes along the track would make every pass a first one, over rows
//    not yet drawn on that list, dearer than the later passes that the widgets run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/shown_list.h"
#include "clb/hosts/raster/default_font.h"
#include "clb/hosts/raster/glyph_masks.h"
#include "clb/hosts/raster/kept_layouts.h"
#include "clb/hosts/raster/text.h"

namespace clb::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A placed control with `count` items of the widgets' fill, the first row selected, shown once.
struct FilledList : ShownList {
  explicit FilledList(int count) { FillSelectFirstAndShow(count); }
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

// The host keeps the layouts of the texts it met last, for the whole process: texts of no list
// take their places, so that the next list starts with none of its texts laid out, as in a process
// of its own.
void ForgetLaidOutTexts() {
  const raster::FontSpec font{.Name = raster::kDefaultFontName, .Size = raster::kDefaultFontSize};
  for (std::size_t i = 0; i < raster::kKeptLayouts; ++i) {
    raster::SharedLayout(font, "forgotten " + std::to_string(i));
  }
}

// Steps along the track, a frame after each: step k (from 1) of a held thumb's drag, one pixel at
// a time (`presses` false), or a press on the track at scattered places (true). Each run is the
// widgets' thousand steps (kSteps iterations) on a list of its own.
//
// On 100 items every text stays laid out after the first pass, so there the steps cost what
// showing kept texts costs. A drag step there moves the view by about one row, and the frame
// keeps the pixels of the others, while a press jumps some 37 of the 86 pixels, past the whole
// view, which is then drawn anew: so a press costs over twice a drag step at 100, and about the
// same at 32,767, where every step of either lands far from the last.
void ThumbSteps(benchmark::State& state, bool presses) {
  const int count = int(state.range(0));
  ForgetLaidOutTexts();
  FilledList list(count);
  if (!presses) list.GrabThumb();
  const std::uint64_t layouts = raster::LayoutsMade();
  const std::uint64_t direct = raster::RunsShownDirectly();
  const std::uint64_t passed = raster::TextsPassedBy();
  const std::uint64_t from_masks = raster::RunsFromMasks();
  int k = 0;
  for (auto _ : state) {
    ++k;
    if (presses) {
      list.PressTrack(TrackPixel(k, true));
    } else {
      list.DragThumbTo(TrackPixel(k, false));
    }
    list.Show();
  }
  state.counters["items"] = double(count);
  state.counters["layouts_per_step"] =
      double(raster::LayoutsMade() - layouts) / double(state.iterations());
  state.counters["direct_runs_per_step"] =
      double(raster::RunsShownDirectly() - direct) / double(state.iterations());
  // The rows just above and below the view, passed by without a layout.
  state.counters["passed_by_per_step"] =
      double(raster::TextsPassedBy() - passed) / double(state.iterations());
  // The direct runs whose glyphs were composited from kept masks, without cairo's set-up.
  state.counters["runs_from_masks_per_step"] =
      double(raster::RunsFromMasks() - from_masks) / double(state.iterations());
}

// The thousand steps from a fresh list again and again: the median run is reported.
void ThumbStepRuns(benchmark::internal::Benchmark* bench) {
  bench->Arg(100)->Arg(32767)->Iterations(kSteps)->Repetitions(5);
  bench->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

void BM_ThumbDragStepWithFrame(benchmark::State& state) {
  ThumbSteps(state, false);
}
BENCHMARK(BM_ThumbDragStepWithFrame)->Apply(ThumbStepRuns);

void BM_TrackPressWithFrame(benchmark::State& state) {
  ThumbSteps(state, true);
}
BENCHMARK(BM_TrackPressWithFrame)->Apply(ThumbStepRuns);

}  // namespace
}  // namespace clb::bench
