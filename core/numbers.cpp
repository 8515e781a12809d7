#include "clb/core/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "clb/core/errors.h"

namespace clb {
namespace detail {

double RoundFractionHalfEven(double value) {
  constexpr double kWholeFrom = 4503599627370496.0;  // 2^52: every double beyond is whole
  if (value > -kWholeFrom && value < kWholeFrom) {
    // A fraction within 2^52: the whole number below it and its parity in integers, exact, and
    // without the calls to floor and fmod that a scroll offset would otherwise pay for.
    const std::int64_t toward_zero = std::int64_t(value);
    const std::int64_t below = value < 0 ? toward_zero - 1 : toward_zero;
    const double fraction = value - double(below);
    if (fraction < 0.5) return double(below);
    if (fraction > 0.5) return double(below + 1);
    return below % 2 == 0 ? double(below) : double(below + 1);
  }
  // NaN, infinities and whole numbers beyond 2^52.
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1.0;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

}  // namespace detail

Integer FloorToInteger(double value) {
  return detail::FitOrOverflow<Integer>(std::floor(value));
}

Single detail::NotFiniteSingle(double value) {
  if (std::isnan(value)) return std::numeric_limits<Single>::quiet_NaN();
  if (std::isinf(value)) return static_cast<Single>(value);
  RaiseOverflow();
}

}  // namespace clb
