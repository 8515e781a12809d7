// Qt's keys, modifiers and buttons as the control knows them.
#include "clb/hosts/qt/key_codes.h"

#include <gtest/gtest.h>

namespace clb::qt {
namespace {

// The keypad modifier picks between codes for one Qt key: Key_7 with it is 103, which is 96 + 7,
// and plus is 107 instead of 187.
TEST(QtKeyCodes, QtKeysAsTheControlKnowsThem) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    // 0 means the key has no code here; a shifted sign takes its key's code, so the exclamation
    // mark gives 49, the digit 1.
    Integer code;
  } cases[] = {
      {Qt::Key_Up, {}, 38},
      {Qt::Key_Down, Qt::KeypadModifier, 40},  // the keypad's arrows are the arrows
      {Qt::Key_A, Qt::ShiftModifier, 65},
      {Qt::Key_0, {}, 48},
      {Qt::Key_7, Qt::KeypadModifier, 103},
      {Qt::Key_Plus, Qt::KeypadModifier, 107},
      {Qt::Key_Plus, {}, 187},
      {Qt::Key_Exclam, Qt::ShiftModifier, 49},
      {Qt::Key_Comma, {}, 188},
      {Qt::Key_F1, {}, 112},
      {Qt::Key_F12, {}, 123},
      {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Backtab, Qt::ShiftModifier, 9},
      {Qt::Key_PageDown, {}, 34},
      {Qt::Key_Delete, {}, 46},
      {Qt::Key_Shift, {}, 16},
      {Qt::Key_Eacute, {}, 0},
      {Qt::Key_VolumeUp, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeOf(c.key, c.modifiers), c.code) << c.key;
}

// The text alone does not decide: Ctrl+C gives 3 (67 - 64) even from "c", and Delete gives 127
// from empty text.
TEST(QtKeyCodes, CharactersTypedAndModifiers) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    Integer ascii;
  } cases[] = {
      {Qt::Key_A, {}, "a", 'a'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
      {Qt::Key_C, Qt::ControlModifier, "\x03", 3},
      {Qt::Key_C, Qt::ControlModifier, "c", 3},  // whatever text the platform made of it
      {Qt::Key_Return, {}, "\r", 13},
      {Qt::Key_Escape, {}, "\x1b", 27},
      {Qt::Key_Delete, {}, "", 127},
      {Qt::Key_Up, {}, "", 0},
      {Qt::Key_Eacute, {}, "\xc3\xa9", 0},
  };
  for (const Case& c : cases) {
    // Decoding as UTF-8 makes the two bytes of the Key_Eacute row one character, which is outside
    // ASCII and so gives 0.
    EXPECT_EQ(KeyAsciiOf(c.key, c.modifiers, QString::fromUtf8(c.text)), c.ascii) << c.key;
  }
  // One bit for each modifier: 1 + 2 + 4.
  EXPECT_EQ(ShiftOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
  EXPECT_EQ(ShiftOf(Qt::KeypadModifier | Qt::MetaModifier), 0);
  EXPECT_EQ(ButtonsOf(Qt::RightButton), 2);
  EXPECT_EQ(ButtonsOf(Qt::MiddleButton), 4);
  // The back button adds no bit, leaving 1 + 2.
  EXPECT_EQ(ButtonsOf(Qt::LeftButton | Qt::RightButton | Qt::BackButton), 3);
}

}  // namespace
}  // namespace clb::qt
