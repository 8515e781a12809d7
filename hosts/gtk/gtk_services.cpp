// GTK's answers to the control's questions. The yield is bounded, because a nested drag
// selection runs inside it and must come back while the pointer keeps moving; and with nothing
// pending it sleeps until an event comes or a short wait ends, because the drag pause yields
// over and over until its time is up and would otherwise keep a core busy all the while.
#include "clb/hosts/gtk/gtk_services.h"

namespace clb::gtk {
namespace {

// Blocks until some event source of GTK's main loop is ready, or the wait has passed.
void WaitForAnEvent() {
  bool waited = false;
  const guint timeout = g_timeout_add(
      guint(kYieldWaitMilliseconds),
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &waited);
  gtk_main_iteration_do(TRUE);
  if (!waited) g_source_remove(timeout);
}

GdkDevice* PointerDevice() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

void GtkServices::DoEvents() {
  if (!gtk_events_pending()) WaitForAnEvent();
  for (int handled = 0; handled < kMostEventsPerYield && gtk_events_pending(); ++handled) {
    gtk_main_iteration_do(FALSE);
  }
}

void GtkServices::GetCursorPos(CursorPoint& point) {
  point = CursorPoint{};
  GdkDevice* pointer = PointerDevice();
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  point = CursorPoint{Long(x), Long(y)};
}

bool ScreenRectOf(GtkWidget* widget, WindowRect& rect) {
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!window || !gtk_widget_get_realized(widget)) return false;
  gint x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // A widget without a window of its own draws on its parent's, at its allocation.
  if (!gtk_widget_get_has_window(widget)) {
    x += allocation.x;
    y += allocation.y;
  }
  rect = WindowRect{Long(x), Long(y), Long(x + allocation.width), Long(y + allocation.height)};
  return true;
}

}  // namespace clb::gtk
