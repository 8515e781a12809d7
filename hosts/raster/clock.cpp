// The stepped clock keeps its time as a double and wraps it into the day; its reading is a
// single, as the control's Timer gives it, which is why a step is checked at that precision.
#include "clb/hosts/raster/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "clb/core/numbers.h"

namespace clb::raster {
namespace {

constexpr double kSecondsPerDay = 86400.0;

double WrapToDay(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  double wrapped = std::fmod(seconds, kSecondsPerDay);
  if (wrapped < 0) wrapped += kSecondsPerDay;
  return wrapped;
}

// Throws when a clock at `start` moved on by `step` at each yield could keep a wait from ending.
// The reading is a single, so a step too small for its precision at `start` would not show.
void RefuseStandingStep(double start, double step) {
  if (!(std::isfinite(step) && step > 0)) {
    throw std::invalid_argument("the clock step must be a positive number of seconds");
  }
  if (step < kShortestClockStep) {
    throw std::invalid_argument(
        "the clock step is too small: a tenth of a second would take more than 100000 yields");
  }
  if (Single(WrapToDay(start + step)) == Single(start)) {
    throw std::invalid_argument("the clock step would leave the clock's reading unchanged");
  }
}

}  // namespace

double SecondsSinceLocalMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

double HostClock::Now() const {
  return stepped_ ? now_ : SecondsSinceLocalMidnight();
}

void HostClock::UseReal() {
  stepped_ = false;
}

void HostClock::UseStepped(double start_seconds, double step_seconds) {
  const double start = WrapToDay(start_seconds);
  RefuseStandingStep(start, step_seconds);
  stepped_ = true;
  now_ = start;
  step_ = step_seconds;
}

void HostClock::Step() {
  if (stepped_) now_ = WrapToDay(now_ + step_);
}

}  // namespace clb::raster
