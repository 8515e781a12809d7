// Qt's key numbers, modifiers and buttons as the control knows them: virtual-key codes (Up 38,
// Down 40, "A" 65 whatever the shift), the shift mask (Shift 1, Ctrl 2, Alt 4), buttons as a mask
// (left 1, right 2, middle 4), and the ASCII character a key types. Kept apart from the widget so
// that the tables can be checked without a window.
#pragma once

#include <QString>
#include <Qt>

#include "clb/core/numbers.h"

namespace clb::qt {

// The virtual-key code of a Qt key; a keypad key (its modifiers hold Qt::KeypadModifier) counts
// as its plain key, apart from the keypad's digits and operators. 0 for a key that has none.
Integer KeyCodeOf(int key, Qt::KeyboardModifiers modifiers);
// The character a key types, for KeyPress: 1 to 127, or 0 when it types none (arrows, F keys, a
// character outside ASCII). Ctrl with a letter types its control character (Ctrl+A is 1), and
// Delete types 127.
Integer KeyAsciiOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);
// Shift 1, Ctrl 2, Alt 4.
Integer ShiftOf(Qt::KeyboardModifiers modifiers);
// The control's mask of the given Qt buttons; buttons the control does not know are left out.
Integer ButtonsOf(Qt::MouseButtons buttons);

}  // namespace clb::qt
