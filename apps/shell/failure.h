// The one way a command says that the shell could not carry out its line: the line prints
// "fail: MESSAGE" and the script goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace shell {

struct ShellFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace shell
