/// \file
/// The number rules that every routine of the control follows, as small named helpers:
///  - "integer" is 16-bit signed, "long" 32-bit signed, "single" a 32-bit float, "double" 64-bit;
///  - integer and long arithmetic that leaves its range fails with error 6 (overflow);
///  - a float becomes an integer or a long by rounding to nearest, halves to the even neighbour,
///    and fails with error 6 when the result does not fit (NaN never fits);
///  - Booleans are 16-bit, true -1 and false 0, and only -1 counts as true.
/// Routines spell out each conversion with these helpers, so that a reader can set the code beside
/// the steps it implements and check one against the other.
#pragma once

#include <cstdint>

/// The control, the interfaces it needs of a host, and the number rules they share.
namespace clb {

using Integer = std::int16_t;  ///< a 16-bit signed integer
using Long = std::int32_t;     ///< a 32-bit signed integer
using Single = float;          ///< a 32-bit float
using Boolean = std::int16_t;  ///< a 16-bit Boolean: -1 true, 0 false
/// 0x00BBGGRR for a plain colour; the top bit set marks a reference to a system colour.
using Colour = std::uint32_t;

inline constexpr Boolean kTrue = -1;  ///< the Boolean true
inline constexpr Boolean kFalse = 0;  ///< the Boolean false

/// Only -1 is true: any other non-zero value counts as false.
constexpr bool IsTrue(Boolean value) {
  return value == kTrue;
}
/// true as -1, false as 0.
constexpr Boolean ToBoolean(bool value) {
  return value ? kTrue : kFalse;
}

/// 16-bit integer arithmetic; error 6 when the result leaves -32768..32767.
///@{
Integer CheckedAdd16(Integer a, Integer b);
Integer CheckedSub16(Integer a, Integer b);
Integer CheckedMul16(Integer a, Integer b);
///@}

/// 32-bit long arithmetic; error 6 when the result leaves the 32-bit range.
///@{
Long CheckedAdd32(Long a, Long b);
Long CheckedSub32(Long a, Long b);
Long CheckedMul32(Long a, Long b);
///@}

/// Rounds to nearest, halves to even; error 6 when the result does not fit or the value is NaN.
///@{
Integer ToInteger(double value);
Long ToLong(double value);
///@}

/// The largest whole number not above the value, as an integer; error 6 when it does not fit.
Integer FloorToInteger(double value);

/// A double stored as a single (nearest representable); error 6 when it exceeds the single range.
Single ToSingle(double value);

/// Rounds to nearest, halves to even, without a range check (the caller checks the range).
double RoundHalfEven(double value);

}  // namespace clb
