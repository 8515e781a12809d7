// The one way a command says that the shell could not carry out its line: the line prints
// "fail: MESSAGE" and the script goes on.
#pragma once

#include <stdexcept>
#include <string>

// Members still being written raise NotBuiltYet; such a line prints "fail: not built yet".
#if __has_include("control/not_built_yet.h")
#include "control/not_built_yet.h"
#define CLB_SHELL_HAS_NOT_BUILT_YET 1
#endif

namespace shell {

struct ShellFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace shell
