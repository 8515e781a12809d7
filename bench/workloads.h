// The workloads that the toolkit list widgets are measured on, written out once so that the
// Google Benchmarks and the fresh-process driver run exactly the same inputs: the same texts in the
// same orders, the same move sequences and the same places on the track.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "clb/control/lower_case.h"

namespace clb::bench {

inline constexpr int kItems = 32767;  // the most items the control holds
inline constexpr int kSteps = 1000;   // moves, drag steps or track presses in one run
inline constexpr int kTrack = 86;     // the track the thumb travels along, in pixels

// "Item 00001" and on, as the toolkit list widgets are filled.
inline std::u16string ItemText(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %05d", i);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The texts copied afresh in their order, so that they lie in memory in the order they are read,
// as a caller's texts made one after the other do (and as the toolkits' short strings do, held
// within their vector): reading shuffled texts from all over the heap costs a cache miss each,
// which is the caller's cost, not the control's.
inline std::vector<std::u16string> LaidInOrder(const std::vector<std::u16string>& texts) {
  return std::vector<std::u16string>(texts.begin(), texts.end());
}

// "Item 00001" to "Item NNNNN", shuffled with a Mersenne twister seeded 12345.
inline std::vector<std::u16string> ShuffledItemTexts(int count) {
  std::vector<std::u16string> texts;
  texts.reserve(std::size_t(count));
  for (int i = 1; i <= count; ++i) texts.push_back(ItemText(i));
  std::mt19937 rng(12345);
  std::shuffle(texts.begin(), texts.end(), rng);
  return LaidInOrder(texts);
}

// Draws (seed 6789) from 2,000 lower-case words of 4 to 10 letters, each letter of each draw
// turned upper case with probability one half: full of texts that differ only in case.
inline std::vector<std::u16string> CaseDuplicateTexts(int count) {
  std::mt19937 rng(6789);
  std::uniform_int_distribution<int> length(4, 10), letter(0, 25), coin(0, 1);
  std::vector<std::string> words(2000);
  for (auto& word : words) {
    const int letters = length(rng);
    for (int i = 0; i < letters; ++i) word.push_back(char('a' + letter(rng)));
  }
  std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
  std::vector<std::u16string> texts;
  texts.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    std::string text = words[std::size_t(pick(rng))];
    for (char& c : text) {
      if (coin(rng)) c = char(c - 'a' + 'A');
    }
    texts.emplace_back(text.begin(), text.end());
  }
  return texts;
}

// The track pixel of step k (from 1) of a drag, one pixel at a time, or of a press on the track,
// scattered as k · 37 mod the track.
inline int TrackPixel(int k, bool presses) {
  return presses ? (k * 37) % kTrack : k % kTrack;
}

// One code unit lower-cased: A to Z at once, others by the control's table.
inline char16_t Lower(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
  return LowerCaseUnit(unit);
}

// Whether a comes before b without regard to case, one code unit at a time: the comparison of
// the std::stable_sort that the control's sort is held against.
inline bool LessWithoutCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
}

}  // namespace clb::bench
