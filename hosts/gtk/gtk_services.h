// The GTK host's services: those every desktop host shares (the built-in host's pictures and
// fonts, the real clock, the window rectangle through the widget), and from GTK the yield, which
// runs GTK's pending events, and the cursor, read from GDK in screen pixels.
#pragma once

#include <gtk/gtk.h>

#include "clb/hosts/desktop/desktop_services.h"

namespace clb::gtk {

// A pass of DoEvents handles at most this many pending events, so that a source that keeps
// queueing new ones (a pointer moved all the while) cannot hold the control inside its yield.
inline constexpr int kMostEventsPerYield = 256;
using desktop::kYieldWaitMilliseconds;

class GtkServices : public desktop::DesktopServices {
 public:
  using DesktopServices::DesktopServices;

  // One pass over the events GTK has pending, then returns; with none pending, it first waits
  // for the next one, kYieldWaitMilliseconds at most.
  void DoEvents() override;
  // The pointer's position on its screen; (0, 0) when there is no pointer device.
  void GetCursorPos(CursorPoint& point) override;
};

// The screen rectangle of a realized GDK window (its origin in root coordinates and its size);
// false for a window that is not realized.
bool ScreenRectOf(GtkWidget* widget, WindowRect& rect);

}  // namespace clb::gtk
