// Key names: the letters, function keys and number-pad digits follow their codes in runs, so only
// the keys that stand alone are listed one by one. Digits have no names: a digit is read as a
// code.
#include "apps/shell/key_names.h"

#include <map>
#include <string>

namespace shell {
namespace {

// A name followed by a number in [first, last], as "F12" or "NumPad3": the number, or nothing.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix, int first,
                               int last) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 2 || (digits[0] == '0' && digits.size() > 1)) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < first || value > last) return std::nullopt;
  return value;
}

const std::map<std::string, clb::Integer, std::less<>>& SingleKeys() {
  static const std::map<std::string, clb::Integer, std::less<>> keys = {
      {"Back", 8},      {"Tab", 9},        {"Clear", 12},    {"Return", 13},     {"Enter", 13},
      {"Shift", 16},    {"Control", 17},   {"Menu", 18},     {"Alt", 18},        {"Pause", 19},
      {"Capital", 20},  {"CapsLock", 20},  {"Escape", 27},   {"Space", 32},      {"PageUp", 33},
      {"Prior", 33},    {"PageDown", 34},  {"Next", 34},     {"End", 35},        {"Home", 36},
      {"Left", 37},     {"Up", 38},        {"Right", 39},    {"Down", 40},       {"Select", 41},
      {"Print", 42},    {"Execute", 43},   {"Snapshot", 44}, {"Insert", 45},     {"Delete", 46},
      {"Help", 47},     {"Multiply", 106}, {"Add", 107},     {"Separator", 108}, {"Subtract", 109},
      {"Decimal", 110}, {"Divide", 111},   {"NumLock", 144}, {"Scroll", 145},
  };
  return keys;
}

}  // namespace

std::optional<clb::Integer> KeyCodeByName(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return clb::Integer(name[0]);
  if (const auto f = NumberAfter(name, "F", 1, 24)) return clb::Integer(111 + *f);
  if (const auto digit = NumberAfter(name, "NumPad", 0, 9)) return clb::Integer(96 + *digit);
  const auto key = SingleKeys().find(name);
  if (key == SingleKeys().end()) return std::nullopt;
  return key->second;
}

}  // namespace shell
