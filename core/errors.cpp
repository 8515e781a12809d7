/*
 * Builds run-time errors from their numbers: the one-argument constructor looks the text up in
 * StandardMessage, and the Raise functions throw through it, except RaiseOutOfMemory, which words
 * its own.
 */
#include "clb/core/errors.h"

namespace clb {

std::string StandardMessage(int number) {
  switch (number) {
    case kInvalidProcedureCall:
      return "Invalid procedure call or argument";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kInvalidPicture:
      return "Invalid picture";
    default:
      return "Application-defined or object-defined error";
  }
}

RuntimeError::RuntimeError(int number) : RuntimeError(number, StandardMessage(number)) {}

// The base class keeps its own copy of the message, so what() outlives the caller's string.
RuntimeError::RuntimeError(int number, const std::string& message)
    : std::runtime_error(message), number_(number) {}

void RaiseOutOfMemory(const std::string& what) {
  // Joining the text allocates too; if that fails, std::bad_alloc leaves instead, which
  // DescribeFailure also reports as error 7.
  throw RuntimeError(kOutOfMemory, "Out of memory: " + what + " could not be made");
}

void RaiseOverflow() {
  throw RuntimeError(kOverflow);
}
void RaiseSubscriptOutOfRange() {
  throw RuntimeError(kSubscriptOutOfRange);
}
void RaiseDivisionByZero() {
  throw RuntimeError(kDivisionByZero);
}
void RaiseTypeMismatch() {
  throw RuntimeError(kTypeMismatch);
}

}  // namespace clb
