// A control in a GTK 3 window: a few items, and every event the control raises logged on
// standard output. GTK starts first; the host makes GTK widgets, so it comes after gtk_init.
#include <clb/hosts/gtk/gtk_host.h>
#include <gtk/gtk.h>

#include <iostream>

namespace {

// One line per event: its name and the arguments it carries.
void LogEvent(clb::ControlEvent event, const clb::EventArguments& arguments) {
  std::cout << clb::EventName(event);
  if (arguments.Button) std::cout << " Button=" << *arguments.Button;
  if (arguments.Shift) std::cout << " Shift=" << *arguments.Shift;
  if (arguments.KeyCode) std::cout << " KeyCode=" << *arguments.KeyCode;
  if (arguments.KeyAscii) std::cout << " KeyAscii=" << *arguments.KeyAscii;
  if (arguments.x) std::cout << " x=" << *arguments.x;
  if (arguments.y) std::cout << " y=" << *arguments.y;
  std::cout << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);

  // The control, as newly placed on a form, in a window of its own.
  clb::gtk::GtkListBoxHost list;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "CustomListBox");
  gtk_container_add(GTK_CONTAINER(window), list.Widget());
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // A few items, and the log of events.
  for (const char16_t* fruit : {u"Apple", u"Banana", u"Cherry", u"Damson", u"Elderberry"}) {
    list.control().AddItem(fruit);
  }
  list.OnEvent(LogEvent);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
