// The page's keys and presses in the control's terms: which key code and character a browser key
// event gives, and which presses the host counts as a double press.
#include <gtest/gtest.h>

#include "clb/hosts/web/click_count.h"
#include "clb/hosts/web/page_keys.h"

namespace clb::web {
namespace {

struct KeyCase {
  const char* key;
  const char* code;
  Integer shift;
  Integer key_code;
  Integer key_ascii;
};

TEST(PageKeys, BrowserKeysGiveTheControlsCodesAndCharacters) {
  const KeyCase cases[] = {
      {"ArrowDown", "ArrowDown", 0, 40, 0},
      {"ArrowUp", "ArrowUp", 0, 38, 0},
      {"a", "KeyA", 0, 65, 97},
      {"A", "KeyA", kShiftBit, 65, 65},
      {"a", "KeyA", kCtrlBit, 65, 1},
      {"z", "KeyZ", kCtrlBit | kShiftBit, 90, 26},
      {"1", "Digit1", 0, 49, 49},
      {"!", "Digit1", kShiftBit, 49, 33},
      {";", "Semicolon", 0, 186, 59},
      {" ", "Space", 0, 32, 32},
      {"Enter", "Enter", 0, 13, 13},
      {"Enter", "NumpadEnter", 0, 13, 13},
      {"Backspace", "Backspace", 0, 8, 8},
      {"Tab", "Tab", kShiftBit, 9, 9},
      {"Escape", "Escape", 0, 27, 27},
      {"Delete", "Delete", 0, 46, 0},
      {"F1", "F1", 0, 112, 0},
      {"F24", "F24", 0, 135, 0},
      {"F25", "F25", 0, 0, 0},
      // The keypad: digits with Num Lock on, the arrows they are without it.
      {"7", "Numpad7", 0, 103, 55},
      {"ArrowUp", "Numpad8", 0, 38, 0},
      {"*", "NumpadMultiply", 0, 106, 42},
      {".", "NumpadDecimal", 0, 110, 46},
      // Keys the control has no code for, and characters that are not ASCII.
      {"Dead", "BracketLeft", 0, 0, 0},
      {"é", "KeyE", 0, 0, 0},
      {"Unidentified", "", 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code);
    EXPECT_EQ(KeyCodeOfKey(c.key, c.code), c.key_code);
    EXPECT_EQ(KeyAsciiOfKey(c.key, c.shift), c.key_ascii);
  }
}

struct PressCase {
  const char* what;
  double time, x, y;
  Integer button;
  bool second;
};

// Each table is one series of presses, counted in order by one counter.
void ExpectPresses(std::initializer_list<PressCase> presses) {
  ClickCounter counter;
  for (const PressCase& p : presses) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(counter.Press(p.time, p.x, p.y, p.button), p.second);
  }
}

TEST(ClickCount, ASecondPressSoonAndCloseByIsADoublePress) {
  ExpectPresses({
      {"first", 1000, 50, 20, 1, false},
      {"second, just in time and reach", 1500, 54, 16, 1, true},
      {"a third starts afresh", 1600, 54, 16, 1, false},
      {"and makes a double with the fourth", 1700, 54, 16, 1, true},
  });
}

TEST(ClickCount, PressesTooLateTooFarOrWithAnotherButtonAreSingle) {
  ExpectPresses({
      {"first", 0, 50, 20, 1, false},
      {"too late", 501, 50, 20, 1, false},
      {"too far right", 600, 55, 20, 1, false},
      {"too far down", 700, 55, 25, 1, false},
      {"another button", 800, 55, 25, 2, false},
      {"the right button's double", 900, 55, 25, 2, true},
      {"a clock that went back", 100, 55, 25, 2, false},
  });
  ClickCounter forgotten;
  forgotten.Press(0, 0, 0, 1);
  forgotten.Forget();
  EXPECT_FALSE(forgotten.Press(10, 0, 0, 1));
}

}  // namespace
}  // namespace clb::web
