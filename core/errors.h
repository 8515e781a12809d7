/// \file
/// The run-time errors that the control and its host raise. The control has no error numbers of
/// its own: every failure is one of the host's standard errors, identified by number, and every
/// number the project raises is named here once.
#pragma once

#include <stdexcept>
#include <string>

namespace clb {

/// Raised by the control's UTF-8 calls for a text that UTF-8 cannot carry or that is not UTF-8.
inline constexpr int kInvalidProcedureCall = 5;
inline constexpr int kOverflow = 6;  ///< a number left its range
/// Raised by a host that cannot make what it is asked for within its memory bounds.
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;  ///< an index outside a list or array
inline constexpr int kDivisionByZero = 11;      ///< a division by zero
inline constexpr int kTypeMismatch = 13;        ///< a value of the wrong kind
/// Raised by a host asked to load a picture from a file that cannot be opened.
inline constexpr int kFileNotFound = 53;
/// Raised by the host when it is asked to draw a picture that has no image, or to load a damaged
/// one.
inline constexpr int kInvalidPicture = 481;

/// The standard message of a run-time error number ("Overflow" for 6); "Application-defined or
/// object-defined error" for a number without a standard message.
std::string StandardMessage(int number);

/// A run-time error, identified by its number, with a message.
class RuntimeError : public std::runtime_error {
 public:
  /// An error with its standard message.
  explicit RuntimeError(int number);
  /// An error raised by a host with a message of its own (a file that does not decode, say).
  RuntimeError(int number, const std::string& message);

  /// The error's number (6 for an overflow, 9 for an index out of range, ...).
  int Number() const { return number_; }

 private:
  int number_;
};

/// Throws error 7, "Out of memory: " followed by `what` could not be made ("a picture of 8192 x
/// 8192 pixels"), for a host or a control whose allocation failed.
[[noreturn]] void RaiseOutOfMemory(const std::string& what);

/// Throws the RuntimeError of that name (6, 9, 11 or 13) with its standard message.
///@{
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseSubscriptOutOfRange();
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseTypeMismatch();
///@}

}  // namespace clb
