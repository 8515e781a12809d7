// What the tests on a virtual display share: whether there is a display, a bounded wait that runs
// GTK meanwhile, and the pointer's button events sent to a widget.
#pragma once

#include <gtk/gtk.h>

#include <chrono>

namespace clb::gtk {

inline bool HaveDisplay() {
  static const bool display = gtk_init_check(nullptr, nullptr);
  return display;
}

// Runs GTK until the condition holds or ten seconds have passed.
template <typename Condition>
bool RunUntil(Condition&& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
  return true;
}

inline GdkDevice* Pointer() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// A press or release of a button (the first unless told) at (x, y) of the widget, with the
// modifiers held, delivered to it at once; a release's state holds its own button, as X gives it.
inline void SendButton(GtkWidget* widget, GdkEventType type, double x, double y, guint button = 1,
                       guint modifiers = 0) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->button.x = x;
  event->button.y = y;
  event->button.button = button;
  event->button.state =
      modifiers | (type == GDK_BUTTON_RELEASE ? (GDK_BUTTON1_MASK << (button - 1)) : 0);
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, Pointer());
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

}  // namespace clb::gtk
