// A browser key event in the control's terms. The page hands over KeyboardEvent's `key` (what the
// key means now: "ArrowDown", "a", "!") and `code` (which key it is: "Numpad4"), so the module
// needs no table of layouts: a key that types a printable ASCII character is known by that
// character through the table every desktop host shares.
#pragma once

#include <string_view>

#include "clb/core/numbers.h"

namespace clb::web {

// Modifier bits as the control counts them.
inline constexpr Integer kShiftBit = 1, kCtrlBit = 2, kAltBit = 4;

// The virtual-key code of the key, 0 for one the control has no code for (a dead key, a letter
// of another alphabet). The keypad's digits have their own codes from 96; with Num Lock off the
// keypad's keys count as the arrows and page keys they then are.
Integer KeyCodeOfKey(std::string_view key, std::string_view code);
// The ASCII character the key types with those modifiers, 0 for none: Backspace, Tab, Enter and
// Escape type their control characters, Ctrl with a letter types that letter's (Ctrl+A is 1).
Integer KeyAsciiOfKey(std::string_view key, Integer shift);

}  // namespace clb::web
