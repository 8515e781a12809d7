// The host counts its own clicks: a browser's `dblclick` comes after the second release, too late
// for the control's order, where the DblClick follows the second MouseDown and the release that
// ends it is no Click. A press is the second of a double press when the same button went down
// shortly before, close by, and that earlier press was not itself the second of one.
#pragma once

#include "clb/core/numbers.h"

namespace clb::web {

// How long and how far apart two presses may be to make a double press.
inline constexpr double kDoublePressMilliseconds = 500;
inline constexpr double kDoublePressPixels = 4;

class ClickCounter {
 public:
  // Counts a press at `time` (milliseconds, the page's event clock) and place (page pixels); true
  // when it makes a double press with the one before.
  bool Press(double time, double x, double y, Integer button);
  // Forgets the press before, so that the next one starts afresh (the pointer left the control).
  void Forget() { pending_ = false; }

 private:
  bool pending_ = false;  // a first press waits for its second
  double time_ = 0, x_ = 0, y_ = 0;
  Integer button_ = 0;
};

}  // namespace clb::web
