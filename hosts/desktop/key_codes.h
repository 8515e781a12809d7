// The virtual-key codes of the keys that type a printable ASCII character, as every desktop host
// knows them: GDK's key values and Qt's key numbers are that character's code for these keys, so
// the one table serves both.
#pragma once

#include "clb/core/numbers.h"

namespace clb::desktop {

// The virtual-key code of the key that types the character 32 to 126 on a US layout: a letter
// by its upper-case code whatever the shift, a digit by its own, the space 32, the punctuation
// keys by the codes those keys carry (";" and ":" both 186), the digits' shifted characters by
// their digit ("!" is "1"). 0 for anything else.
Integer KeyCodeOfCharacter(unsigned character);

}  // namespace clb::desktop
