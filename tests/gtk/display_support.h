// What the tests on a virtual display share: whether there is a display, and a bounded wait
// that runs GTK meanwhile.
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

}  // namespace clb::gtk
