// GDK's key values, modifier states and button numbers as the control knows them: virtual-key
// codes (Up 38, Down 40, "A" 65 whatever the shift), the shift mask (Shift 1, Ctrl 2, Alt 4),
// buttons as a mask (left 1, right 2, middle 4), and the ASCII character a key types. Kept apart
// from the widget so that the tables can be checked without a display.
#pragma once

#include "clb/core/numbers.h"

namespace clb::gtk {

// The virtual-key code of a GDK key value; 0 for a key that has none.
Integer KeyCodeOf(unsigned keyval);
// The character a key types, for KeyPress: 1 to 127, or 0 when it types none (arrows, F keys, a
// character outside ASCII).
Integer KeyAsciiOf(unsigned keyval, unsigned state);
// Shift 1, Ctrl 2, Alt 4 from a GDK modifier state.
Integer ShiftOf(unsigned state);
// The control's bit for one GDK button number (1 left, 2 middle, 3 right); 0 for other buttons.
Integer ButtonOf(unsigned button);
// The buttons held in a GDK modifier state, as the control's mask.
Integer ButtonsHeld(unsigned state);

}  // namespace clb::gtk
