/// \file
/// How a failure of any kind becomes text for a person, in one place for every host and
/// application: a run-time error keeps its number beside its message, a lack of memory anywhere
/// is run-time error 7 as a host raises it, any other exception is told by its own message (a
/// property file that cannot be read, a shell line that cannot be carried out), and something
/// that is no exception at all is still told rather than ending the program.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace clb {

/// A failure told for a person: a run-time error's number, if it is one, and a message.
struct Failure {
  std::optional<int> ErrorNumber;  ///< a run-time error's number; nothing for any other failure
  std::string Message;             ///< what went wrong, in words for a person
};

/// What was thrown, told as a number (for a run-time error) and a message; an empty `thrown` is
/// told as an unknown failure.
Failure DescribeFailure(std::exception_ptr thrown);

/// The failure on one line: "run-time error 9: Subscript out of range" for a run-time error, the
/// message alone for any other failure.
std::string FailureText(std::exception_ptr thrown);

}  // namespace clb
