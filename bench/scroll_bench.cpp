// Moving the selection and dragging the thumb, each with the control's frame brought up to date
// as the form shows it. A move repaints two rows and at most moves the canvas, so its cost must
// not grow with the number of items; the drag moves the canvas only.
#include <benchmark/benchmark.h>

#include "bench/shown_list.h"

namespace clb::bench {
namespace {

constexpr Integer kDownKey = 40;
constexpr Integer kUpKey = 38;

// A placed control with `count` items "Item 00001" and on.
struct FilledList : ShownList {
  explicit FilledList(int count) {
    for (int i = 1; i <= count; ++i) control.AddItem(ItemText(i));
  }

  void PressRow(Single y) {
    Integer button = 1, shift = 0;
    Single x = 20;
    control.TheList_MouseDown(button, shift, x, y);
  }
};

// One arrow-key move on the canvas and the frame after it at the device scale; down to the last
// row, then back up.
void ArrowKeyMoves(benchmark::State& state, int scale) {
  FilledList list(int(state.range(0)));
  list.PressRow(5);
  list.Show(scale);
  Integer key = kDownKey, shift = 0;
  for (auto _ : state) {
    const Integer row = list.control.Listindex();
    if (row == list.control.LCount() - 1) key = kUpKey;
    if (row == 0) key = kDownKey;
    Integer code = key;
    list.control.TheList_KeyDown(code, shift);
    list.Show(scale);
  }
  state.counters["items"] = double(state.range(0));
}

void BM_ArrowKeyMoveWithFrame(benchmark::State& state) {
  ArrowKeyMoves(state, 1);
}
BENCHMARK(BM_ArrowKeyMoveWithFrame)->Arg(100)->Arg(32767)->Unit(benchmark::kMicrosecond);

// The same on a HiDPI screen, at device scale 2: four times the pixels to redo per move.
void BM_ArrowKeyMoveWithHiDpiFrame(benchmark::State& state) {
  ArrowKeyMoves(state, 2);
}
BENCHMARK(BM_ArrowKeyMoveWithHiDpiFrame)->Arg(100)->Arg(32767)->Unit(benchmark::kMicrosecond);

// A thumb drag from the top of the track to the bottom, one pixel of cursor movement per step,
// with a frame after each step.
void BM_ThumbDragTopToBottomWithFrames(benchmark::State& state) {
  FilledList list(int(state.range(0)));
  list.Show();
  constexpr Long kScreenY = 300;
  constexpr int kSteps = 88;  // thumb 1 to 89
  for (auto _ : state) {
    Integer button = 1, shift = 0;
    Single x = 4, y = 4;
    list.host.SetCursorPos(0, kScreenY);
    list.control.ScrollBox_MouseDown(button, shift, x, y);
    for (int step = 1; step <= kSteps; ++step) {
      list.host.SetCursorPos(0, kScreenY + step);
      list.control.ScrollBox_MouseMove(button, shift, x, y);
      list.Show();
    }
    // Back to the top for the next drag, without a frame.
    Single track_x = 222, top = 0;
    list.control.UserControl_MouseDown(button, shift, track_x, top);
  }
  state.counters["per_step"] = benchmark::Counter(
      kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThumbDragTopToBottomWithFrames)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace clb::bench
