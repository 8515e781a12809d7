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

#include <cmath>
#include <cstdint>
#include <limits>

#include "clb/core/errors.h"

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

namespace detail {
/// The value as T, or error 6 when it leaves T's range; NaN fails both comparisons and so
/// reaches the overflow as well.
template <typename T>
[[gnu::always_inline]] inline T FitOrOverflow(double value) {
  if (!(value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max())) {
    RaiseOverflow();
  }
  return static_cast<T>(value);
}
/// An exact 64-bit result as T, or error 6 when it leaves T's range.
template <typename T>
[[gnu::always_inline]] inline T Checked(std::int64_t exact) {
  if (exact < std::numeric_limits<T>::min() || exact > std::numeric_limits<T>::max()) {
    RaiseOverflow();
  }
  return static_cast<T>(exact);
}
/// Rounds a value that has a fraction, halves to even.
double RoundFractionHalfEven(double value);
/// A double that is no finite single: NaN and the infinities as singles, error 6 for a finite
/// value beyond the single range.
Single NotFiniteSingle(double value);
}  // namespace detail

// The helpers every routine calls are written here, so that they cost no call: the rare paths (an
// overflow, a fraction) are the only ones out of line. They are always inlined: called from
// everywhere, they would otherwise be left as calls by the optimizer's limits on growth.

/// 16-bit integer arithmetic; error 6 when the result leaves -32768..32767.
///@{
[[gnu::always_inline]] inline Integer CheckedAdd16(Integer a, Integer b) {
  return detail::Checked<Integer>(std::int64_t{a} + b);
}
[[gnu::always_inline]] inline Integer CheckedSub16(Integer a, Integer b) {
  return detail::Checked<Integer>(std::int64_t{a} - b);
}
[[gnu::always_inline]] inline Integer CheckedMul16(Integer a, Integer b) {
  return detail::Checked<Integer>(std::int64_t{a} * b);
}
///@}

/// 32-bit long arithmetic; error 6 when the result leaves the 32-bit range.
///@{
[[gnu::always_inline]] inline Long CheckedAdd32(Long a, Long b) {
  return detail::Checked<Long>(std::int64_t{a} + b);
}
[[gnu::always_inline]] inline Long CheckedSub32(Long a, Long b) {
  return detail::Checked<Long>(std::int64_t{a} - b);
}
[[gnu::always_inline]] inline Long CheckedMul32(Long a, Long b) {
  return detail::Checked<Long>(std::int64_t{a} * b);
}
///@}

/// Rounds to nearest, halves to even, without a range check (the caller checks the range).
[[gnu::always_inline]] inline double RoundHalfEven(double value) {
  // Whole numbers, which most pixel values are, stay as they are (-0 included).
  constexpr double kWholeFrom = 4503599627370496.0;  // 2^52: every double beyond is whole
  if (value > -kWholeFrom && value < kWholeFrom && double(std::int64_t(value)) == value) {
    return value;
  }
  return detail::RoundFractionHalfEven(value);
}

/// Rounds to nearest, halves to even; error 6 when the result does not fit or the value is NaN.
///@{
[[gnu::always_inline]] inline Integer ToInteger(double value) {
  return detail::FitOrOverflow<Integer>(RoundHalfEven(value));
}
[[gnu::always_inline]] inline Long ToLong(double value) {
  return detail::FitOrOverflow<Long>(RoundHalfEven(value));
}
///@}

/// The largest whole number not above the value, as an integer; error 6 when it does not fit.
Integer FloorToInteger(double value);

/// A double stored as a single (nearest representable); error 6 when it exceeds the single range.
[[gnu::always_inline]] inline Single ToSingle(double value) {
  // A finite single, as every pixel value is, goes straight through.
  const auto single = static_cast<Single>(value);
  if (std::isfinite(single)) return single;
  return detail::NotFiniteSingle(value);
}

}  // namespace clb
