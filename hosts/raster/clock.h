/// \file
/// The built-in host's clock, read by the control's Timer: either the real one, seconds since
/// local midnight, or a stepped clock that stands still and moves on by a fixed step at each
/// yield, wrapping at midnight, so that a test sees the same times in every run. A waiting control
/// ends its wait only when the clock moves, so a step that cannot move the reading is refused.
#pragma once

namespace clb::raster {

/// The real clock of a host: seconds since local midnight, with the fraction of the second.
double SecondsSinceLocalMidnight();

/// The smallest step of a stepped clock, in seconds: with it, a wait of a tenth of a second (the
/// control's drag pause) ends within 100,000 yields.
inline constexpr double kShortestClockStep = 1e-6;

/// The clock of one host: real until it is told to step, and real again after UseReal.
class HostClock {
 public:
  /// Seconds since local midnight, real or stepped.
  double Now() const;

  /// Reads the real clock from now on.
  void UseReal();
  /// Stands the clock at `start_seconds` (wrapped into the day) and moves it on by `step_seconds`
  /// at each Step. Refuses a step that cannot move the clock (std::invalid_argument, the clock
  /// left as it was): one that is not a positive number, one below kShortestClockStep, and one
  /// that leaves the single-precision reading at the start as it was.
  void UseStepped(double start_seconds, double step_seconds);
  /// One yield: a stepped clock moves on by its step, wrapping at midnight; the real one moves by
  /// itself.
  void Step();

 private:
  bool stepped_ = false;
  double now_ = 0;
  double step_ = 0;
};

}  // namespace clb::raster
