// The toggles of what the demo shows, apart from the control's own settings: the desktop theme
// (on at the start, as a person on a dark desktop expects the list to follow it) and the pointer
// moves in the log, which a filled list raises by the thousand while the pointer crosses it.
#include "apps/demo/demo.h"

namespace demo {
namespace {

// A check button that starts as `on`, and calls `changed` with its state now and when toggled.
GtkWidget* Toggle(const char* label, bool on, void (*changed)(Demo&, bool), Demo& demo) {
  struct Binding {
    Demo* demo;
    void (*changed)(Demo&, bool);
  };
  GtkWidget* toggle = gtk_check_button_new_with_label(label);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), on);
  changed(demo, on);
  g_signal_connect_data(
      toggle, "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer data) {
        const auto* binding = static_cast<Binding*>(data);
        binding->changed(*binding->demo, gtk_toggle_button_get_active(button));
      }),
      new Binding{&demo, changed},
      [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags(0));
  return toggle;
}

// The host's option, logged as a call.
void SetDesktopTheme(Demo& demo, bool on) {
  const std::string call = std::string("call SetDesktopTheme(") + (on ? "true" : "false") + ")";
  try {
    demo.list.SetDesktopTheme(on);
    demo.log.Add(call + ": done");
  } catch (...) {
    demo.LogError(call, demo.FailureMessage("SetDesktopTheme", std::current_exception()));
  }
  demo.list.Refresh();
  demo.ActionDone();
}

void HideMoves(Demo& demo, bool on) {
  demo.hide_moves = on;
}

}  // namespace

GtkWidget* MakeShowToggles(Demo& demo) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(
      GTK_BOX(row),
      demo.Name("desktop_theme", Toggle("Desktop theme", true, SetDesktopTheme, demo)), FALSE,
      FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row),
                     demo.Name("hide_moves", Toggle("Hide MouseMove", false, HideMoves, demo)),
                     FALSE, FALSE, 0);
  return row;
}

}  // namespace demo
