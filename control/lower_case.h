// Lower-casing of item texts for the sort: one 16-bit code unit at a time, by a fixed table that
// does not depend on the user's locale.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace clb {

// The lower-case form of one code unit: A to Z become a to z, other upper-case letters their
// lower-case letter; everything else stays.
char16_t LowerCaseUnit(char16_t unit);

// The text with every code unit lower-cased; the same length as the text.
std::u16string LowerCase(std::u16string_view text);

// Below zero, zero or above zero as `a` comes before, with or after `b`: unit by unit as unsigned
// numbers, and a text before every longer one that starts with it, the order of std::u16string's
// own compare. Lower-cased keys of a sorted list share long starts ("item 0..."), so the equal
// start is skipped four units at a time and only the units from the first unequal four compared.
inline int CompareUnits(std::u16string_view a, std::u16string_view b) {
  const std::size_t both = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 4 <= both; i += 4) {
    std::uint64_t from_a = 0, from_b = 0;
    std::memcpy(&from_a, a.data() + i, sizeof from_a);
    std::memcpy(&from_b, b.data() + i, sizeof from_b);
    if (from_a != from_b) break;
  }
  for (; i < both; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace clb
