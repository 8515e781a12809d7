// The GTK host's services. Pictures and fonts are the built-in host's, so that a control looks
// the same here as in every other host of this project; what differs comes from the desktop:
// the clock is the real one, the yield runs GTK's pending events, and the cursor and the
// control's window rectangle are read from GDK in screen pixels.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "clb/hosts/raster/raster_host.h"

namespace clb::gtk {

// A pass of DoEvents handles at most this many pending events, so that a source that keeps
// queueing new ones (a pointer moved all the while) cannot hold the control inside its yield.
inline constexpr int kMostEventsPerYield = 256;
// When nothing is pending, DoEvents waits this long at most for an event to come, so that a wait
// measured by the clock (the drag pause) sleeps instead of turning a core round.
inline constexpr guint kYieldWaitMilliseconds = 10;

class GtkServices : public HostServices {
 public:
  // Gives the screen rectangle of the control's window, or false when that window is not on
  // screen (not realized yet, or gone).
  using WindowLookup = std::function<bool(Long hWnd, WindowRect& rect)>;

  explicit GtkServices(raster::RasterHost& pictures);

  PictureRef LoadPicture(const std::string& path) override;
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override;
  FontRef NewFont() override;
  // Seconds since local midnight, from the system clock.
  Single Timer() override;
  // One pass over the events GTK has pending, then returns; with none pending, it first waits
  // for the next one, kYieldWaitMilliseconds at most.
  void DoEvents() override;
  // The pointer's position on its screen; (0, 0) when there is no pointer device.
  void GetCursorPos(CursorPoint& point) override;
  // The control window's place on the screen and its size; a window this host does not know, or
  // one not on screen, gives an empty rectangle at the origin.
  void GetWindowRect(Long hWnd, WindowRect& rect) override;

  void SetWindowLookup(WindowLookup lookup) { lookup_ = std::move(lookup); }

 private:
  raster::RasterHost& pictures_;
  WindowLookup lookup_;
};

// The screen rectangle of a realized GDK window (its origin in root coordinates and its size);
// false for a window that is not realized.
bool ScreenRectOf(GtkWidget* widget, WindowRect& rect);

}  // namespace clb::gtk
