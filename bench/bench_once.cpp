// clb-bench-once [--heap] WORKLOAD [N]: one workload of the toolkit list widgets' set, run once in
// a process of its own, as their programs run it, so that nothing is warm. The host, its fonts
// (a text is measured, which waits for the font set-up) and the empty control are set up first,
// then what the workload needs beforehand (its texts, a filled list), and then the workload is
// timed from its first call to the end of its last frame. It prints one line of figures:
//   RESULT wl=... n=... ms=... add_ms=... setup_ms=... since_main_ms=... per_step_us=...
//   rss_mb=... rss_over_start_mb=... frames=... count=... and counters of the workload
// ms is the timed part, add_ms its adds of a fill, frames the frames it showed, setup_ms the
// set-up of host, fonts and control, since_main_ms everything from the start of main to the end
// of the timed part. The memory figures are the peak resident size during the timed part (from the
// start of the process where the kernel cannot reset the peak: then peak_since=main is printed) and
// that peak over the resident size when the timed part starts. With --heap it also prints
// heap_peak_mb: the peak of the C++ heap over what it held when the timed part started, which for a
// sort is its temporary memory above the filled list. This program's own operator new counts it, at
// a cost to every allocation, so the times of such a run are not to be compared.
#include <malloc.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/heap.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/shown_list.h"
#include "clb/control/grouped_order.h"

#ifndef __EMSCRIPTEN__
#include "clb/hosts/raster/glyph_masks.h"
#endif

namespace {

// The C++ heap, while it is counted: bytes held now and the most held since the peak was last
// reset.
bool count_heap = false;
std::size_t heap_now = 0;
std::size_t heap_peak = 0;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  if (count_heap) {
    heap_now += malloc_usable_size(block);
    heap_peak = std::max(heap_peak, heap_now);
  }
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  if (count_heap) heap_now -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}

namespace clb::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/self/status in MB ("VmHWM" the peak resident size, "VmRSS" the current one).
// A web page has no such file: there both are the size of the module's memory, which only grows,
// so it is the peak since the start.
double StatusMb(const std::string& field) {
#ifdef __EMSCRIPTEN__
  (void)field;
  return double(emscripten_get_heap_size()) / (1024 * 1024);
#endif
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return -1;
}

// In a page, the calls out of the module through an invoke so far (each a round trip through
// JavaScript, see hosts/web/lean_invokes.js); natively none are made.
double InvokesSoFar() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_DOUBLE({ return Module.clbInvokes ? Module.clbInvokes() : 0; });
#endif
  return 0;
}

// In a page, the device pixels read back from a canvas so far (see hosts/web/canvas.js); natively
// none are.
double PixelsReadSoFar() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_DOUBLE({ return Module.clbPixelsRead ? Module.clbPixelsRead() : 0; });
#endif
  return 0;
}

// Makes the peak resident size the current one, so that VmHWM tells the timed part's own peak and
// not one of making its texts; false where the kernel does not let it.
bool ResetPeakRss() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.flush();
  return bool(clear_refs);
}

// What a workload reports beside its time: its own counters, printed as they are.
using Counters = std::map<std::string, double>;

struct Run {
  ShownList& list;
  int n;
  std::vector<std::u16string> texts;  // a fill's texts, made beforehand
  Counters counters;
  int steps = 0;       // moves, drag steps or presses timed; 0 for a fill
  double add_ms = -1;  // of a fill: the time to the last AddItem, before the frame
  Clock::time_point start;
};

// After a sorted fill, read when the timed part is over: the entries that its adds copied into
// the sorted order's new nodes, on average an add, and its groups of equal texts.
void CountSortedAdds(Run& run) {
  const auto order =
      std::dynamic_pointer_cast<const GroupedOrder>(run.list.control.State().SortOrder.lock());
  if (!order) return;
  run.counters["copied_per_add"] = double(order->EntriesCopied()) / double(order->Count());
  run.counters["groups"] = double(order->GroupCount());
}

// The workloads; each runs the part that is timed, from its first call to its last frame. What a
// workload needs beforehand (a filled list) it does in `prepare`, untimed.
struct Workload {
  std::function<void(Run&)> prepare;
  std::function<void(Run&)> timed;
};

void FillWith(Run& run) {
  run.list.Fill(run.texts);
  run.add_ms = MsSince(run.start);
  run.list.Show();
}

// The peers' move sequence: from the first row, single-row moves down, back up at the end.
void Moves(Run& run) {
  const Integer last = Integer(run.list.control.LCount() - 1);
  bool down = true;
  int scrolled = 0, shown = 0;
  for (int k = 0; k < kSteps; ++k) {
    const Integer row = run.list.control.Listindex();
    if (row == last) down = false;
    if (row == 0) down = true;
    const Single before = run.list.CanvasTop();
    run.list.Arrow(down);
    run.list.Show();
    if (run.list.CanvasTop() != before) ++scrolled;
    const double row_top =
        double(run.list.control.Listindex()) * double(run.list.control.State().RowHeight);
    const double view_top = -double(run.list.CanvasTop());
    const double view_bottom = view_top + double(run.list.form.Surface().ScaleHeight());
    if (row_top >= view_top && row_top + double(run.list.control.State().RowHeight) <= view_bottom)
      ++shown;
  }
  run.steps = kSteps;
  run.counters["scrolled"] = scrolled;
  run.counters["row_shown"] = shown;
}

// Moves between the first row and the last row in view.
void MovesInView(Run& run) {
  const Integer last_shown = Integer(run.list.RowsShown() - 1);
  bool down = true;
  for (int k = 0; k < kSteps; ++k) {
    const Integer row = run.list.control.Listindex();
    if (row == last_shown) down = false;
    if (row == 0) down = true;
    run.list.Arrow(down);
    run.list.Show();
  }
  run.steps = kSteps;
}

// Drag steps (`presses` false) or presses on the track, a frame after each.
void ThumbSteps(Run& run, bool presses) {
#ifndef __EMSCRIPTEN__  // the cairo platform counts the text layouts it makes; a page's does not
  const std::uint64_t layouts = raster::LayoutsMade();
  const std::uint64_t from_masks = raster::RunsFromMasks();
#endif
  if (!presses) run.list.GrabThumb();
  for (int k = 1; k <= kSteps; ++k) {
    if (presses) {
      run.list.PressTrack(TrackPixel(k, true));
    } else {
      run.list.DragThumbTo(TrackPixel(k, false));
    }
    run.list.Show();
  }
  run.steps = kSteps;
#ifndef __EMSCRIPTEN__
  run.counters["layouts"] = double(raster::LayoutsMade() - layouts);
  run.counters["runs_from_masks"] = double(raster::RunsFromMasks() - from_masks);
#endif
}

void FilledAndShown(Run& run) {
  run.list.FillSelectFirstAndShow(run.n);
}

const std::map<std::string, Workload>& Workloads() {
  static const std::map<std::string, Workload> workloads = {
      // The texts are made as for the fill, so that the fill's peak over this one's is the list's.
      {"idle",
       {[](Run& run) { run.texts = ShuffledItemTexts(run.n); }, [](Run& run) { run.list.Show(); }}},
      {"fill", {[](Run& run) { run.texts = ShuffledItemTexts(run.n); }, FillWith}},
      {"sorted",
       {[](Run& run) {
          run.texts = CaseDuplicateTexts(run.n);
          run.list.control.SetSorted(kTrue);
        },
        FillWith}},
      {"sorted_distinct",
       {[](Run& run) {
          run.texts = ShuffledItemTexts(run.n);
          run.list.control.SetSorted(kTrue);
        },
        FillWith}},
      {"sort",
       {[](Run& run) { run.list.Fill(ShuffledItemTexts(run.n)); },
        [](Run& run) { run.list.control.SortTheList(); }}},
      {"stable_sort", {nullptr, nullptr}},
      {"moves", {FilledAndShown, Moves}},
      {"moves_in_view", {FilledAndShown, MovesInView}},
      {"drag", {FilledAndShown, [](Run& run) { ThumbSteps(run, false); }}},
      {"track", {FilledAndShown, [](Run& run) { ThumbSteps(run, true); }}},
      // Graphical mode with a 16 × 16 tile. The moves stay among the rows the tiling covers
      // (a graphical move below canvas y 32767 cannot give a row its tiles back and fails).
      {"graphical_fill",
       {[](Run& run) {
          run.texts = ShuffledItemTexts(run.n);
          run.list.Tiled();
        },
        FillWith}},
      {"graphical_moves",
       {[](Run& run) {
          run.list.Tiled();
          FilledAndShown(run);
        },
        Moves}},
      {"graphical_moves_in_view",
       {[](Run& run) {
          run.list.Tiled();
          FilledAndShown(run);
        },
        MovesInView}},
  };
  return workloads;
}

// std::stable_sort of the sort workload's texts, timed the same way, in a process of its own.
double StableSortMs(int n) {
  auto texts = ShuffledItemTexts(n);
  const auto start = Clock::now();
  std::stable_sort(texts.begin(), texts.end(), LessWithoutCase);
  return MsSince(start);
}

int Usage() {
  std::fprintf(stderr, "usage: clb-bench-once [--heap] WORKLOAD [N]\nworkloads:");
  for (const auto& [name, workload] : Workloads()) std::fprintf(stderr, " %s", name.c_str());
  std::fprintf(stderr, "\nN: items, 1 to 32767 (default 32767)\n");
  return 2;
}

int Main(int argc, char** argv, Clock::time_point main_start) {
  // Counted from the start, so that every block freed was counted when it was made.
  if (argc > 1 && std::string(argv[1]) == "--heap") {
    count_heap = true;
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) return Usage();
  const std::string name = argv[1];
  const auto found = Workloads().find(name);
  const int n = argc == 3 ? std::atoi(argv[2]) : kItems;
  if (found == Workloads().end() || n < 1 || n > kItems) return Usage();

  std::printf("RESULT wl=%s n=%d", name.c_str(), n);
  if (name == "stable_sort") {
    heap_peak = heap_now;
    const std::size_t heap_before = heap_now;
    std::printf(" ms=%.3f rss_mb=%.1f", StableSortMs(n), StatusMb("VmHWM"));
    if (count_heap)
      std::printf(" heap_peak_mb=%.2f", double(heap_peak - heap_before) / (1024 * 1024));
    std::printf("\n");
    return 0;
  }
  // The host, its fonts and the empty control, shown once.
  const auto setup = Clock::now();
  ShownList list;
  list.canvas.TextHeight(u"M");
  list.Show();
  const double setup_ms = MsSince(setup);

  Run run{list, n, {}, {}, 0, -1, {}};
  if (found->second.prepare) found->second.prepare(run);
  const double start_rss = StatusMb("VmRSS");
  const bool peak_reset = ResetPeakRss();
  heap_peak = heap_now;
  const std::size_t heap_before = heap_now;
  const int frames_before = list.frames;
  [[maybe_unused]] const double invokes_before = InvokesSoFar();
  [[maybe_unused]] const double read_before = PixelsReadSoFar();
  run.start = Clock::now();
  found->second.timed(run);
  const double ms = MsSince(run.start);
  const double since_main_ms = MsSince(main_start);
  CountSortedAdds(run);
#ifdef __EMSCRIPTEN__
  run.counters["invokes"] = InvokesSoFar() - invokes_before;
  run.counters["pixels_read"] = PixelsReadSoFar() - read_before;
#endif

  const double rss = StatusMb("VmHWM");
  std::printf(
      " ms=%.3f add_ms=%.3f setup_ms=%.3f since_main_ms=%.3f per_step_us=%.2f rss_mb=%.1f"
      " rss_over_start_mb=%.1f",
      ms, run.add_ms, setup_ms, since_main_ms, run.steps ? 1000 * ms / run.steps : -1.0, rss,
      rss - start_rss);
  if (count_heap)
    std::printf(" heap_peak_mb=%.2f", double(heap_peak - heap_before) / (1024 * 1024));
  for (const auto& [counter, value] : run.counters) std::printf(" %s=%g", counter.c_str(), value);
  if (!peak_reset) std::printf(" peak_since=main");
  std::printf(" frames=%d count=%d\n", list.frames - frames_before, int(list.control.LCount()));
  return 0;
}

}  // namespace
}  // namespace clb::bench

int main(int argc, char** argv) {
  const auto start = clb::bench::Clock::now();
  return clb::bench::Main(argc, argv, start);
}
