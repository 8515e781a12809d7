// The usual names of the virtual-key codes, so that a script may write `key down list Down`
// instead of `key down list 40`.
#pragma once

#include <optional>
#include <string_view>

#include "clb/core/numbers.h"

namespace shell {

// The code of a key by its name: the letters A to Z, F1 to F24, NumPad0 to NumPad9, and the
// names of the other keys (Up, Down, Left, Right, Return, Escape, Space, PageUp, ...), matched
// exactly as written; nothing for a name it does not know.
std::optional<clb::Integer> KeyCodeByName(std::string_view name);

}  // namespace shell
