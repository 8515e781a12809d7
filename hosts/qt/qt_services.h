// The Qt host's services: those every desktop host shares (the built-in host's pictures and
// fonts, the real clock, the window rectangle through the widget), and from Qt the yield, which
// runs Qt's pending events, and the cursor's place on the screen.
#pragma once

#include "clb/hosts/desktop/desktop_services.h"

namespace clb::qt {

class QtServices : public desktop::DesktopServices {
 public:
  using DesktopServices::DesktopServices;

  // One pass over the events Qt has pending, then returns; with none pending, it first waits for
  // the next one, desktop::kYieldWaitMilliseconds at most.
  void DoEvents() override;
  // The cursor's place on the screen, as Qt knows it.
  void GetCursorPos(CursorPoint& point) override;
};

}  // namespace clb::qt
