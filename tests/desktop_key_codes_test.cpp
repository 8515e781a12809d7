// The keys that type printable characters, as every desktop host numbers them: a punctuation key
// has one code for its plain and its shifted character, and the shifted digits their digit's.
#include <gtest/gtest.h>

#include "clb/hosts/desktop/key_codes.h"

namespace clb::desktop {
namespace {

TEST(DesktopKeyCodes, PrintableCharactersByTheirKey) {
  struct Case {
    char character;
    Integer code;
  } cases[] = {
      {'a', 65},  {'A', 65},   {'z', 90},  {'0', 48},  {'9', 57},  {' ', 32},
      {'!', 49},  {'(', 57},   {')', 48},  {'^', 54},  {';', 186}, {':', 186},
      {'+', 187}, {'<', 188},  {'_', 189}, {'.', 190}, {'?', 191}, {'~', 192},
      {'{', 219}, {'\\', 220}, {'|', 220}, {']', 221}, {'"', 222}, {'\'', 222},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeOfCharacter(c.character), c.code) << c.character;
  // Control characters, DEL and what lies beyond ASCII have no key here.
  for (const unsigned none : {0u, 9u, 31u, 127u, 0xE9u, 0xFF52u}) {
    EXPECT_EQ(KeyCodeOfCharacter(none), 0) << none;
  }
}

}  // namespace
}  // namespace clb::desktop
