// Filling the list and sorting it, measured on the workloads the toolkit list widgets are held to
// (the same input rules): 32,767 items added one by one, unsorted or into a sorted list, each fill
// ending with one frame of the 230 × 105 control as the form shows it; and one SortTheList of
// 32,767 texts in random order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/shown_list.h"

namespace clb::bench {
namespace {

constexpr int kItems = 32767;

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// "Item 00001" to "Item 32767", shuffled with a Mersenne twister seeded 12345.
std::vector<std::u16string> ShuffledItemTexts(int count) {
  std::vector<std::u16string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back(ItemText(i));
  std::mt19937 rng(12345);
  std::shuffle(texts.begin(), texts.end(), rng);
  return texts;
}

// Draws (seed 6789) from 2,000 lower-case words of 4 to 10 letters, each letter of each draw
// turned upper case with probability one half: full of texts that differ only in case.
std::vector<std::u16string> CaseDuplicateTexts(int count) {
  std::mt19937 rng(6789);
  std::uniform_int_distribution<int> length(4, 10), letter(0, 25), coin(0, 1);
  std::vector<std::string> words(2000);
  for (auto& word : words) {
    const int letters = length(rng);
    for (int i = 0; i < letters; ++i) word.push_back(char('a' + letter(rng)));
  }
  std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text = words[std::size_t(pick(rng))];
    for (char& c : text) {
      if (coin(rng)) c = char(c - 'a' + 'A');
    }
    texts.push_back(Wide(text));
  }
  return texts;
}

void Fill(benchmark::State& state, const std::vector<std::u16string>& texts, bool sorted) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<ShownList>();
    if (sorted) list->control.SetSorted(kTrue);
    state.ResumeTiming();
    for (const auto& text : texts) list->control.AddItem(text);
    list->Show();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = double(texts.size());
}

// 32,767 texts added one by one, then one frame.
void BM_FillUnsortedThenFrame(benchmark::State& state) {
  Fill(state, ShuffledItemTexts(kItems), false);
}
BENCHMARK(BM_FillUnsortedThenFrame)->Unit(benchmark::kMillisecond);

// The same into a sorted list, in the exact order: texts full of case-only duplicates (0), or the
// distinct texts of the unsorted fill (1).
void BM_FillSortedThenFrame(benchmark::State& state) {
  Fill(state, state.range(0) == 0 ? CaseDuplicateTexts(kItems) : ShuffledItemTexts(kItems), true);
}
BENCHMARK(BM_FillSortedThenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One SortTheList of 32,767 texts in random order: case duplicates (0) or distinct texts (1).
void BM_SortTheList(benchmark::State& state) {
  const auto texts = state.range(0) == 0 ? CaseDuplicateTexts(kItems) : ShuffledItemTexts(kItems);
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<ShownList>();
    for (const auto& text : texts) list->control.AddItem(text);
    state.ResumeTiming();
    list->control.SortTheList();
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = double(texts.size());
}
BENCHMARK(BM_SortTheList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace clb::bench
