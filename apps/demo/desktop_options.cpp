// The desktop conveniences of the host, one toggle each. They start all on, as a desktop user
// expects, or all off (the flag --no-conveniences) to try the control exactly as its rules have
// it; each toggle then changes its option at once.
#include <gtk/gtk.h>

#include "apps/demo/demo.h"

namespace demo {
namespace {

using Setter = void (clb::gtk::GtkListBoxHost::*)(bool);

struct Convenience {
  const char* label;
  Setter set;
};

constexpr Convenience kConveniences[] = {
    {"Wheel scrolls the list", &clb::gtk::GtkListBoxHost::SetWheelScrolling},
    {"PageUp/PageDown, Home/End", &clb::gtk::GtkListBoxHost::SetPageKeys},
    {"Typing selects an item", &clb::gtk::GtkListBoxHost::SetTypeAhead},
    {"Down/Up make a first selection", &clb::gtk::GtkListBoxHost::SetFirstSelectionByArrows},
    {"Focus ring", &clb::gtk::GtkListBoxHost::SetFocusRing},
};

}  // namespace

GtkWidget* MakeConvenienceToggles(Demo& demo, bool on) {
  // Two columns, so that the toggles take little of the window's height.
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  int place = 0;
  for (const Convenience& convenience : kConveniences) {
    (demo.list.*convenience.set)(on);
    GtkWidget* toggle = gtk_check_button_new_with_label(convenience.label);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), on);
    // The toggle never takes the keyboard from the list, so trying a key needs no click back.
    gtk_widget_set_focus_on_click(toggle, FALSE);
    g_object_set_data(G_OBJECT(toggle), "setter", (gpointer)&convenience);
    g_signal_connect(toggle, "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer data) {
                       const auto& chosen = *static_cast<const Convenience*>(
                           g_object_get_data(G_OBJECT(button), "setter"));
                       auto& demo = *static_cast<Demo*>(data);
                       (demo.list.*chosen.set)(gtk_toggle_button_get_active(button) != FALSE);
                     }),
                     &demo);
    gtk_grid_attach(GTK_GRID(grid), toggle, place % 2, place / 2, 1, 1);
    ++place;
  }
  return grid;
}

}  // namespace demo
