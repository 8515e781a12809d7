// The key table follows the usual virtual-key numbering: the keys that type a printable
// character by the table every desktop host shares (Qt numbers those keys by their character),
// the keypad digits from 96, F1 from 112.
#include "clb/hosts/qt/key_codes.h"

#include <unordered_map>

#include "clb/hosts/desktop/key_codes.h"

namespace clb::qt {
namespace {

const std::unordered_map<int, Integer>& NamedKeys() {
  static const std::unordered_map<int, Integer> keys = {
      {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},       {Qt::Key_Shift, 16},
      {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
      {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},      {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},         {Qt::Key_Home, 36},
      {Qt::Key_Left, 37},     {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
      {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
      {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
  };
  return keys;
}

// The keypad's operators, which Qt numbers as the characters they type.
const std::unordered_map<int, Integer>& KeypadOperators() {
  static const std::unordered_map<int, Integer> keys = {
      {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
      {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
  };
  return keys;
}

}  // namespace

Integer KeyCodeOf(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return Integer(96 + (key - Qt::Key_0));
    if (const auto op = KeypadOperators().find(key); op != KeypadOperators().end()) {
      return op->second;
    }
  }
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
    return desktop::KeyCodeOfCharacter(unsigned(key));
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return Integer(112 + (key - Qt::Key_F1));
  if (const auto named = NamedKeys().find(key); named != NamedKeys().end()) return named->second;
  return 0;
}

Integer KeyAsciiOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  switch (key) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Delete:
      return 127;
    default:
      break;
  }
  if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return Integer(key - Qt::Key_A + 1);
  }
  // Only a key that types one character of its own (not a control character Qt made of it).
  if (text.size() != 1) return 0;
  const char16_t c = text.at(0).unicode();
  return c >= 32 && c < 127 ? Integer(c) : 0;
}

Integer ShiftOf(Qt::KeyboardModifiers modifiers) {
  Integer shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= 1;
  if (modifiers & Qt::ControlModifier) shift |= 2;
  if (modifiers & Qt::AltModifier) shift |= 4;
  return shift;
}

Integer ButtonsOf(Qt::MouseButtons buttons) {
  Integer mask = 0;
  if (buttons & Qt::LeftButton) mask |= 1;
  if (buttons & Qt::RightButton) mask |= 2;
  if (buttons & Qt::MiddleButton) mask |= 4;
  return mask;
}

}  // namespace clb::qt
