// The services of the web host. The page is this host's screen: the cursor and a control's
// window rectangle are in page pixels (the canvas's place on the page, scrolled as the page is),
// the clock is the page's, read fresh on each call as the drag pause needs, and DoEvents yields
// to the browser and then lets the gate deliver what the page posted meanwhile. Pictures and fonts
// come from the host that draws, passed on as every desktop host passes them.
#pragma once

#include "clb/hosts/desktop/desktop_services.h"
#include "clb/hosts/web/entry_gate.h"

namespace clb::web {

class PageServices : public desktop::DesktopServices {
 public:
  // `pictures` answers for pictures and fonts; `gate` delivers what the page posts. The window
  // rectangle is the control's canvas on the page, empty at the origin when the page shows none.
  PageServices(HostServices& pictures, EntryGate& gate);

  // Seconds since local midnight by the page's clock.
  Single Timer() override;
  void DoEvents() override { gate_.DoEvents(); }
  // Where the page's pointer was last seen, in page pixels.
  void GetCursorPos(CursorPoint& point) override { point = cursor_; }

  // Keeps the pointer's place, from each pointer event the page posts.
  void SetCursor(Long x, Long y) { cursor_ = CursorPoint{x, y}; }

 private:
  EntryGate& gate_;
  CursorPoint cursor_;
};

}  // namespace clb::web
