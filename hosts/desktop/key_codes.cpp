// The punctuation keys' codes follow the usual virtual-key numbering of a US layout, each key
// the same code for its plain and its shifted character.
#include "clb/hosts/desktop/key_codes.h"

#include <string_view>

namespace clb::desktop {
namespace {

struct PunctuationKey {
  std::string_view characters;  // the plain and the shifted character
  Integer code;
};

constexpr PunctuationKey kPunctuation[] = {
    {";:", 186}, {"=+", 187}, {",<", 188},  {"-_", 189}, {".>", 190},  {"/?", 191},
    {"`~", 192}, {"[{", 219}, {"\\|", 220}, {"]}", 221}, {"'\"", 222},
};

// The digit keys' shifted characters, from 1 to 0.
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";

}  // namespace

Integer KeyCodeOfCharacter(unsigned character) {
  if (character >= 'a' && character <= 'z') return Integer('A' + (character - 'a'));
  if (character >= 'A' && character <= 'Z') return Integer(character);
  if (character >= '0' && character <= '9') return Integer(character);
  if (character == ' ') return 32;
  if (character < 32 || character > 126) return 0;
  for (const PunctuationKey& key : kPunctuation) {
    if (key.characters.find(char(character)) != std::string_view::npos) return key.code;
  }
  if (const auto place = kShiftedDigits.find(char(character)); place != std::string_view::npos) {
    return Integer(place == 9 ? '0' : '1' + place);
  }
  return 0;
}

}  // namespace clb::desktop
