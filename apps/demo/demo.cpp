// What every part of the demo shares: calls into the control that log their run-time errors,
// the status line, the state line, and the small GTK helpers.
#include "apps/demo/demo.h"

#include <cmath>

#include "clb/core/failure.h"

namespace demo {

bool Demo::Call(const std::string& what, const std::function<void(clb::CustomListBox&)>& call) {
  bool done = true;
  try {
    call(list.control());
  } catch (...) {
    log.Add(what + ": " + clb::FailureText(std::current_exception()));
    done = false;
  }
  list.Refresh();
  ActionDone();
  return done;
}

void Demo::ActionDone() {
  const clb::CustomListBox& control = list.control();
  const std::string text = "LCount " + std::to_string(control.LCount()) + "    Listindex " +
                           std::to_string(control.Listindex());
  gtk_label_set_text(GTK_LABEL(status), text.c_str());
  if (print_state) {
    std::fprintf(stdout, "%s\n", StateLine().c_str());
    std::fflush(stdout);
  }
}

std::string Demo::StateLine() {
  clb::raster::RasterForm& form = list.Form();
  const clb::ControlState& s = list.control().State();
  clb::raster::RasterPictureBox& canvas = *form.FindPictureBox("TheList");
  clb::raster::RasterPictureBox& thumb = *form.FindPictureBox("ScrollBox");
  clb::WindowRect screen;
  list.Services().GetWindowRect(form.Surface().hWnd(), screen);
  auto whole = [](clb::Single value) { return std::to_string(std::lround(value)); };
  return "state lcount=" + std::to_string(list.control().LCount()) +
         " listindex=" + std::to_string(list.control().Listindex()) +
         " shown=" + std::to_string(s.ShownIndex) + " row=" + std::to_string(s.RowHeight) +
         " scrolling=" + std::to_string(s.Scrolling) + " list_left=" + whole(canvas.Left()) +
         " list_top=" + whole(canvas.Top()) + " list_width=" + whole(canvas.Width()) +
         " thumb_left=" + whole(thumb.Left()) + " thumb_top=" + whole(thumb.Top()) +
         " thumb_width=" + whole(thumb.Width()) + " thumb_height=" + whole(thumb.Height()) +
         " width=" + whole(form.Surface().ScaleWidth()) +
         " height=" + whole(form.Surface().ScaleHeight()) +
         " screen=" + std::to_string(screen.left) + "," + std::to_string(screen.top);
}

GtkWidget* ActionButton(const char* label, std::function<void()> action) {
  GtkWidget* button = gtk_button_new_with_label(label);
  auto* stored = new std::function<void()>(std::move(action));
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
      }),
      stored, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
  return button;
}

std::string ChooseFile(Demo& demo, const char* title, bool save, const char* pattern_name,
                       const char* pattern) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title, GTK_WINDOW(demo.window),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, pattern_name);
  for (const char* p = pattern; *p;) {  // patterns separated by ';'
    const char* end = p;
    while (*end && *end != ';') ++end;
    gtk_file_filter_add_pattern(filter, std::string(p, end).c_str());
    p = *end ? end + 1 : end;
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  std::string path;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen) path = chosen;
    g_free(chosen);
  }
  gtk_widget_destroy(dialog);
  return path;
}

}  // namespace demo
