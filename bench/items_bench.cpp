// Filling the list and sorting it, measured on the workloads the toolkit list widgets are held to
// (the same input rules): 32,767 items added one by one, unsorted or into a sorted list, each fill
// ending with one frame of the 230 × 105 control as the form shows it; one SortTheList of the
// filled list, without a frame; and beside it std::stable_sort of the same texts, compared without
// regard to case by the control's own lower-casing, as the floor a sort can be held to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/shown_list.h"

namespace clb::bench {
namespace {

void Fill(benchmark::State& state, const std::vector<std::u16string>& texts, bool sorted) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<ShownList>();
    if (sorted) list->control.SetSorted(kTrue);
    state.ResumeTiming();
    list->Fill(texts);
    list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = double(texts.size());
}

// 32,767 distinct texts in shuffled order added one by one, then one frame.
void BM_FillUnsortedThenFrame(benchmark::State& state) {
  Fill(state, ShuffledItemTexts(kItems), false);
}
BENCHMARK(BM_FillUnsortedThenFrame)->Unit(benchmark::kMillisecond);

// The same count into a sorted list, then one frame: texts full of case-only duplicates, or the
// distinct texts of the unsorted fill.
void BM_FillSortedCaseDuplicatesThenFrame(benchmark::State& state) {
  Fill(state, CaseDuplicateTexts(kItems), true);
}
BENCHMARK(BM_FillSortedCaseDuplicatesThenFrame)->Unit(benchmark::kMillisecond);

void BM_FillSortedDistinctThenFrame(benchmark::State& state) {
  Fill(state, ShuffledItemTexts(kItems), true);
}
BENCHMARK(BM_FillSortedDistinctThenFrame)->Unit(benchmark::kMillisecond);

// One SortTheList of 32,767 texts in the fill's order, without a frame.
void SortTheList(benchmark::State& state, const std::vector<std::u16string>& texts) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<ShownList>();
    list->Fill(texts);
    state.ResumeTiming();
    list->control.SortTheList();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = double(texts.size());
}

void BM_SortTheListCaseDuplicatesNoFrame(benchmark::State& state) {
  SortTheList(state, CaseDuplicateTexts(kItems));
}
BENCHMARK(BM_SortTheListCaseDuplicatesNoFrame)->Unit(benchmark::kMillisecond);

void BM_SortTheListDistinctNoFrame(benchmark::State& state) {
  SortTheList(state, ShuffledItemTexts(kItems));
}
BENCHMARK(BM_SortTheListDistinctNoFrame)->Unit(benchmark::kMillisecond);

// std::stable_sort of a copy of the same distinct texts, compared without regard to case.
void BM_StdStableSortDistinctWithoutCaseNoFrame(benchmark::State& state) {
  const auto texts = ShuffledItemTexts(kItems);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = texts;
    state.ResumeTiming();
    std::stable_sort(copy.begin(), copy.end(), LessWithoutCase);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["items"] = double(texts.size());
}
BENCHMARK(BM_StdStableSortDistinctWithoutCaseNoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace clb::bench
