// What every desktop host answers alike: pictures and fonts are the built-in host's, so that a
// control looks the same in every host of this project (a host that draws otherwise, a test's,
// passes its own); the clock is the real one, read fresh on each call (the drag pause measures
// its tenth of a second by it); and the control's window rectangle comes from the host's widget
// through a lookup it sets. Only the yield and the cursor belong to the toolkit.
#pragma once

#include <functional>

#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop {

// When nothing is pending, a desktop host's DoEvents waits this long at most for an event to
// come, so that a wait measured by the clock (the drag pause) sleeps instead of turning a core.
inline constexpr int kYieldWaitMilliseconds = 10;

class DesktopServices : public HostServices {
 public:
  // Gives the screen rectangle of the control's window, or false when that window is not on
  // screen (not shown yet, or gone).
  using WindowLookup = std::function<bool(Long hWnd, WindowRect& rect)>;

  // `pictures` answers for pictures and fonts.
  explicit DesktopServices(HostServices& pictures);

  PictureRef LoadPicture(const std::string& path) override;
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override;
  FontRef NewFont() override;
  // Seconds since local midnight, from the system clock.
  Single Timer() override;
  // The control window's place on the screen and its size; a window this host does not know, or
  // one not on screen, gives an empty rectangle at the origin.
  void GetWindowRect(Long hWnd, WindowRect& rect) override;

  void SetWindowLookup(WindowLookup lookup) { lookup_ = std::move(lookup); }

 private:
  HostServices& pictures_;
  WindowLookup lookup_;
};

}  // namespace clb::desktop
