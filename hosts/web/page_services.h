// The services of the web host. The page is this host's screen: the cursor and a control's
// window rectangle are in page pixels (the canvas's place on the page, scrolled as the page is),
// the clock is the page's, read fresh on each call as the drag pause needs, and DoEvents yields
// to the browser and then lets the gate deliver what the page posted meanwhile. Pictures and fonts
// come from the host that draws.
#pragma once

#include "clb/host/services.h"
#include "clb/hosts/web/entry_gate.h"

namespace clb::web {

class PageServices : public HostServices {
 public:
  // `pictures` answers for pictures and fonts; `gate` delivers what the page posts.
  PageServices(HostServices& pictures, EntryGate& gate) : pictures_(pictures), gate_(gate) {}

  PictureRef LoadPicture(const std::string& path) override;
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override;
  FontRef NewFont() override;
  // Seconds since local midnight by the page's clock.
  Single Timer() override;
  void DoEvents() override { gate_.DoEvents(); }
  // Where the page's pointer was last seen, in page pixels.
  void GetCursorPos(CursorPoint& point) override { point = cursor_; }
  // The control's canvas on the page; an empty rectangle at the origin when the page shows none.
  void GetWindowRect(Long hWnd, WindowRect& rect) override;

  // Keeps the pointer's place, from each pointer event the page posts.
  void SetCursor(Long x, Long y) { cursor_ = CursorPoint{x, y}; }

 private:
  HostServices& pictures_;
  EntryGate& gate_;
  CursorPoint cursor_;
};

}  // namespace clb::web
