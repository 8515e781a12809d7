// A third press after a double press starts a new count, so a quick triple press gives one
// double and then a single press.
#include "clb/hosts/web/click_count.h"

#include <cmath>

namespace clb::web {

bool ClickCounter::Press(double time, double x, double y, Integer button) {
  const bool second =
      pending_ && button == button_ && time >= time_ && time - time_ <= kDoublePressMilliseconds &&
      std::abs(x - x_) <= kDoublePressPixels && std::abs(y - y_) <= kDoublePressPixels;
  pending_ = !second;
  time_ = time, x_ = x, y_ = y, button_ = button;
  return second;
}

}  // namespace clb::web
