// The key table follows the usual virtual-key numbering: the keys that type a printable
// character by the table every desktop host shares, the keypad digits from 96, F1 from 112.
// Keypad arrows and keypad Enter count as the plain keys.
#include "clb/hosts/gtk/key_codes.h"

#include <gdk/gdk.h>

#include <unordered_map>

#include "clb/hosts/desktop/key_codes.h"

namespace clb::gtk {
namespace {

constexpr Integer kLeftButton = 1;
constexpr Integer kRightButton = 2;
constexpr Integer kMiddleButton = 4;

const std::unordered_map<unsigned, Integer>& NamedKeys() {
  static const std::unordered_map<unsigned, Integer> keys = {
      {GDK_KEY_BackSpace, 8},     {GDK_KEY_Tab, 9},           {GDK_KEY_ISO_Left_Tab, 9},
      {GDK_KEY_Return, 13},       {GDK_KEY_KP_Enter, 13},     {GDK_KEY_Shift_L, 16},
      {GDK_KEY_Shift_R, 16},      {GDK_KEY_Control_L, 17},    {GDK_KEY_Control_R, 17},
      {GDK_KEY_Alt_L, 18},        {GDK_KEY_Alt_R, 18},        {GDK_KEY_Pause, 19},
      {GDK_KEY_Caps_Lock, 20},    {GDK_KEY_Escape, 27},       {GDK_KEY_Page_Up, 33},
      {GDK_KEY_KP_Page_Up, 33},   {GDK_KEY_Page_Down, 34},    {GDK_KEY_KP_Page_Down, 34},
      {GDK_KEY_End, 35},          {GDK_KEY_KP_End, 35},       {GDK_KEY_Home, 36},
      {GDK_KEY_KP_Home, 36},      {GDK_KEY_Left, 37},         {GDK_KEY_KP_Left, 37},
      {GDK_KEY_Up, 38},           {GDK_KEY_KP_Up, 38},        {GDK_KEY_Right, 39},
      {GDK_KEY_KP_Right, 39},     {GDK_KEY_Down, 40},         {GDK_KEY_KP_Down, 40},
      {GDK_KEY_Insert, 45},       {GDK_KEY_KP_Insert, 45},    {GDK_KEY_Delete, 46},
      {GDK_KEY_KP_Delete, 46},    {GDK_KEY_KP_Multiply, 106}, {GDK_KEY_KP_Add, 107},
      {GDK_KEY_KP_Subtract, 109}, {GDK_KEY_KP_Decimal, 110},  {GDK_KEY_KP_Divide, 111},
      {GDK_KEY_Num_Lock, 144},    {GDK_KEY_Scroll_Lock, 145},
  };
  return keys;
}

}  // namespace

Integer KeyCodeOf(unsigned keyval) {
  // A key that types a printable character has that character's code as its key value.
  if (keyval >= GDK_KEY_space && keyval <= GDK_KEY_asciitilde) {
    return desktop::KeyCodeOfCharacter(keyval);
  }
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
    return Integer(96 + (keyval - GDK_KEY_KP_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return Integer(112 + (keyval - GDK_KEY_F1));
  if (const auto named = NamedKeys().find(keyval); named != NamedKeys().end()) {
    return named->second;
  }
  return 0;
}

// Ctrl with a letter types its control character (Ctrl+A is 1), as a console does.
Integer KeyAsciiOf(unsigned keyval, unsigned state) {
  switch (keyval) {
    case GDK_KEY_BackSpace:
      return 8;
    case GDK_KEY_Tab:
      return 9;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return 13;
    case GDK_KEY_Escape:
      return 27;
    default:
      break;
  }
  const gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || c >= 128) return 0;
  if ((state & GDK_CONTROL_MASK) != 0 && g_ascii_isalpha(char(c))) {
    return Integer(g_ascii_toupper(char(c)) - 'A' + 1);
  }
  return Integer(c);
}

Integer ShiftOf(unsigned state) {
  Integer shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= 1;
  if (state & GDK_CONTROL_MASK) shift |= 2;
  if (state & GDK_MOD1_MASK) shift |= 4;
  return shift;
}

Integer ButtonOf(unsigned button) {
  switch (button) {
    case 1:
      return kLeftButton;
    case 2:
      return kMiddleButton;
    case 3:
      return kRightButton;
    default:
      return 0;
  }
}

Integer ButtonsHeld(unsigned state) {
  Integer buttons = 0;
  if (state & GDK_BUTTON1_MASK) buttons |= kLeftButton;
  if (state & GDK_BUTTON3_MASK) buttons |= kRightButton;
  if (state & GDK_BUTTON2_MASK) buttons |= kMiddleButton;
  return buttons;
}

}  // namespace clb::gtk
