// clb-demo: the control in a window, with everything a person needs to try it.
//
//   clb-demo [--sample] [--print-state] [--no-conveniences] [--fill-step N]
//
// --sample starts with the sample list; --print-state prints a "state ..." line on standard
// output after every action and every piece of input, and once the window is shown a "widget
// ..." line with the screen place of each button a program that drives the demo clicks. The log
// lines go to standard output in any case. The host's desktop conveniences start on, each with a
// toggle; --no-conveniences starts them off, so that input acts as the control's rules alone say.
// --fill-step N has a fill add at most N items between two frames, to watch (or stop) it grow.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "apps/demo/demo.h"

namespace {

struct Options {
  bool sample = false;
  bool print_state = false;
  bool conveniences = true;
  int fill_step = 0;
  bool help = false;
};

constexpr const char kUsage[] =
    "usage: clb-demo [--sample] [--print-state] [--no-conveniences] [--fill-step N]\n";
constexpr const char kHelp[] =
    "  --sample            start with the sample list\n"
    "  --print-state       print a state line after every action and piece of input\n"
    "  --no-conveniences   start with the desktop conveniences off (the wheel, PageUp/PageDown\n"
    "                      and Home/End, typing to select, Down/Up for a first selection, the\n"
    "                      focus ring): input then acts as the control alone has it\n"
    "  --fill-step N       a fill adds at most N items (1 to 32767) between two frames\n"
    "  --help              show this and exit\n";

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sample") == 0) {
      options.sample = true;
    } else if (std::strcmp(argv[i], "--print-state") == 0) {
      options.print_state = true;
    } else if (std::strcmp(argv[i], "--no-conveniences") == 0) {
      options.conveniences = false;
    } else if (std::strcmp(argv[i], "--fill-step") == 0 && i + 1 < argc) {
      const long step = std::strtol(argv[++i], nullptr, 10);
      if (step < 1 || step > 32767) {
        std::cerr << "clb-demo: --fill-step takes a number of items from 1 to 32767\n";
        return false;
      }
      options.fill_step = int(step);
    } else if (std::strcmp(argv[i], "--help") == 0) {
      options.help = true;
    } else {
      std::cerr << kUsage;
      return false;
    }
  }
  return true;
}

void ConnectLog(demo::Demo& demo) {
  demo.list.OnEvent([&demo](clb::ControlEvent event, const clb::EventArguments& arguments) {
    if (demo.hide_moves && event == clb::ControlEvent::MouseMove) return;
    demo.log.Add("event " + demo::DescribeEvent(event, arguments));
  });
  // A notice may come from outside the sheet (the desktop theme), so the sheet follows each.
  demo.list.OnPropertyChanged([&demo](const std::string& name) {
    demo.log.Add("changed " + name);
    if (demo.sync_sheet) demo.sync_sheet();
  });
  demo.list.OnInputError([&demo](const std::string& message) { demo.LogError("input", message); });
  demo.list.OnInputDone([&demo] { demo.ActionDone(); });
}

// Left: the control above the status line and the log, divided so that either can be given
// room. Right: the methods, then the property sheet.
GtkWidget* Layout(demo::Demo& demo, GtkWidget* conveniences) {
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_container_add(GTK_CONTAINER(frame), demo.list.Widget());
  demo.status = gtk_label_new("");
  gtk_widget_set_halign(demo.status, GTK_ALIGN_START);
  GtkWidget* lower = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(lower), demo.status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lower), gtk_label_new("Events and notices"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lower), demo.log.Widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(lower),
                     demo::ActionButton("Clear the log", [&demo] { demo.log.Clear(); }), FALSE,
                     FALSE, 0);
  GtkWidget* left = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  gtk_paned_pack1(GTK_PANED(left), frame, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(left), lower, TRUE, FALSE);
  // The control starts at its first-placement size; the divider and the window change it.
  gint control_height = 0;
  gtk_widget_show_all(frame);
  gtk_widget_get_preferred_height(frame, nullptr, &control_height);
  gtk_paned_set_position(GTK_PANED(left), control_height);
  gtk_widget_set_hexpand(left, TRUE);
  gtk_widget_set_vexpand(left, TRUE);

  GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(right), gtk_label_new("Methods"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), demo::MakeItemPanel(demo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(right), gtk_label_new("Properties"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), demo::MakePropertySheet(demo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(right), demo::MakeShowToggles(demo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), gtk_label_new("Desktop conveniences"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), conveniences, FALSE, FALSE, 0);

  GtkWidget* both = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(both), 8);
  gtk_box_pack_start(GTK_BOX(both), left, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(both), right, FALSE, FALSE, 0);
  return both;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "clb-demo: cannot open a display\n";
    return 1;
  }
  demo::Demo demo;
  demo.print_state = options.print_state;
  demo.fill_step = options.fill_step;
  demo.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(demo.window), "CustomListBox demo");
  g_signal_connect(demo.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  ConnectLog(demo);
  demo.list.SetAccessibleName("Items");
  // Set before the layout, which sizes the control's pane for the focus ring's margin.
  GtkWidget* conveniences = demo::MakeConvenienceToggles(demo, options.conveniences);
  gtk_container_add(GTK_CONTAINER(demo.window), Layout(demo, conveniences));
  if (options.sample) demo::AddSampleList(demo);
  // Once the window is on screen the state line can say where the control is.
  g_signal_connect_after(demo.window, "map-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                           static_cast<demo::Demo*>(data)->PrintPlaces();
                           static_cast<demo::Demo*>(data)->ActionDone();
                           return FALSE;
                         }),
                         &demo);
  gtk_widget_show_all(demo.window);
  gtk_widget_grab_focus(demo.list.Widget());
  demo.ActionDone();
  gtk_main();
  return 0;
}
