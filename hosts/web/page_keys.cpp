// The key table follows the usual virtual-key numbering, as the other desktop hosts' do.
#include "clb/hosts/web/page_keys.h"

#include <array>
#include <utility>

#include "clb/hosts/desktop/key_codes.h"

namespace clb::web {
namespace {

constexpr std::array<std::pair<std::string_view, Integer>, 21> kNamedKeys = {{
    {"Backspace", 8},    {"Tab", 9},        {"Enter", 13},    {"Shift", 16},     {"Control", 17},
    {"Alt", 18},         {"Pause", 19},     {"CapsLock", 20}, {"Escape", 27},    {"PageUp", 33},
    {"PageDown", 34},    {"End", 35},       {"Home", 36},     {"ArrowLeft", 37}, {"ArrowUp", 38},
    {"ArrowRight", 39},  {"ArrowDown", 40}, {"Insert", 45},   {"Delete", 46},    {"NumLock", 144},
    {"ScrollLock", 145},
}};

// The keypad's operator keys, by which key they are.
constexpr std::array<std::pair<std::string_view, Integer>, 5> kKeypadOperators = {{
    {"NumpadMultiply", 106},
    {"NumpadAdd", 107},
    {"NumpadSubtract", 109},
    {"NumpadDecimal", 110},
    {"NumpadDivide", 111},
}};

template <std::size_t N>
Integer Find(const std::array<std::pair<std::string_view, Integer>, N>& table,
             std::string_view name) {
  for (const auto& [known, value] : table) {
    if (known == name) return value;
  }
  return 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A single printable ASCII character, as `key` names a key that types one.
bool IsPrintable(std::string_view key) {
  return key.size() == 1 && key[0] >= 32 && key[0] <= 126;
}

// "F1" to "F24", or 0.
Integer FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int number = 0;
  for (const char c : key.substr(1)) {
    if (!IsDigit(c)) return 0;
    number = number * 10 + (c - '0');
  }
  return number >= 1 && number <= 24 ? Integer(number) : 0;
}

}  // namespace

Integer KeyCodeOfKey(std::string_view key, std::string_view code) {
  // A keypad digit types its digit only with Num Lock on; else `key` names an arrow or page key.
  if (code.starts_with("Numpad") && IsPrintable(key)) {
    if (IsDigit(key[0]) && code.size() == 7) return Integer(96 + (key[0] - '0'));
    if (const Integer op = Find(kKeypadOperators, code)) return op;
  }
  if (IsPrintable(key)) return desktop::KeyCodeOfCharacter(static_cast<unsigned char>(key[0]));
  if (const Integer f = FunctionKeyNumber(key)) return Integer(111 + f);
  return Find(kNamedKeys, key);
}

Integer KeyAsciiOfKey(std::string_view key, Integer shift) {
  if (key == "Backspace") return 8;
  if (key == "Tab") return 9;
  if (key == "Enter") return 13;
  if (key == "Escape") return 27;
  if (!IsPrintable(key)) return 0;
  const char c = key[0];
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if ((shift & kCtrlBit) != 0 && letter) return Integer((c & ~0x20) - 'A' + 1);
  return Integer(c);
}

}  // namespace clb::web
