#include "clb/core/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "clb/core/errors.h"

namespace clb {
namespace {

template <typename T>
T FitOrOverflow(double value) {
  // NaN fails both comparisons and so reaches the overflow as well.
  if (!(value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max())) {
    RaiseOverflow();
  }
  return static_cast<T>(value);
}

template <typename T>
T Checked(std::int64_t exact) {
  if (exact < std::numeric_limits<T>::min() || exact > std::numeric_limits<T>::max()) {
    RaiseOverflow();
  }
  return static_cast<T>(exact);
}

}  // namespace

Integer CheckedAdd16(Integer a, Integer b) {
  return Checked<Integer>(std::int64_t{a} + b);
}
Integer CheckedSub16(Integer a, Integer b) {
  return Checked<Integer>(std::int64_t{a} - b);
}
Integer CheckedMul16(Integer a, Integer b) {
  return Checked<Integer>(std::int64_t{a} * b);
}

Long CheckedAdd32(Long a, Long b) {
  return Checked<Long>(std::int64_t{a} + b);
}
Long CheckedSub32(Long a, Long b) {
  return Checked<Long>(std::int64_t{a} - b);
}
Long CheckedMul32(Long a, Long b) {
  return Checked<Long>(std::int64_t{a} * b);
}

double RoundHalfEven(double value) {
  // Whole numbers, which most pixel values are, stay as they are (-0 included), found without
  // a call to floor.
  constexpr double kWholeFrom = 4503599627370496.0;  // 2^52: every double beyond is whole
  if (value > -kWholeFrom && value < kWholeFrom) {
    const std::int64_t toward_zero = std::int64_t(value);
    if (double(toward_zero) == value) return value;
    // A fraction within 2^52: the whole number below it and its parity in integers, exact, and
    // without the calls to floor and fmod that a scroll offset would otherwise pay for.
    const std::int64_t below = value < 0 ? toward_zero - 1 : toward_zero;
    const double fraction = value - double(below);
    if (fraction < 0.5) return double(below);
    if (fraction > 0.5) return double(below + 1);
    return below % 2 == 0 ? double(below) : double(below + 1);
  }
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1.0;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

Integer ToInteger(double value) {
  return FitOrOverflow<Integer>(RoundHalfEven(value));
}
Long ToLong(double value) {
  return FitOrOverflow<Long>(RoundHalfEven(value));
}
Integer FloorToInteger(double value) {
  return FitOrOverflow<Integer>(std::floor(value));
}

Single ToSingle(double value) {
  if (std::isnan(value)) return std::numeric_limits<Single>::quiet_NaN();
  if (std::isinf(value)) return static_cast<Single>(value);
  const auto single = static_cast<Single>(value);
  if (std::isinf(single)) RaiseOverflow();
  return single;
}

}  // namespace clb
