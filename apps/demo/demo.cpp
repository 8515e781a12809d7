// What every part of the demo shares: calls into the control that log their run-time errors,
// the status line, the state line, and the small GTK helpers.
#include "apps/demo/demo.h"

#include <cmath>
#include <cstdio>

#include "clb/core/colours.h"

namespace demo {
namespace {

// A colour as the screen shows it, RRGGBB.
std::string Shown(clb::Colour colour) {
  const clb::Rgb rgb = clb::ResolveColour(colour);
  // Two hex digits for each component plus the terminator need 7 characters, as long as no
  // component exceeds 255.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", rgb.Red, rgb.Green, rgb.Blue);
  return text;
}

}  // namespace

// The control's exceptions stop here, which matters because callers run inside GTK callbacks. The
// list is refreshed and the status updated after a failure too, since a run of calls may have
// changed the list before one of them threw.
bool Demo::Run(const std::string& method, const std::function<std::string()>& arguments,
               const std::function<void(clb::CustomListBox&)>& call, const std::string* result) {
  bool done = true;
  try {
    call(list.control());
  } catch (...) {
    // The arguments are asked for only now, after the throw. A fill raises its counter after each
    // AddItem that succeeds, so if the third one throws the counter is still 2 and the log names
    // "Item 3".
    LogError("call " + method + "(" + arguments() + ")",
             FailureMessage(method, std::current_exception()));
    done = false;
  }
  // The result is read after the call has run, because Call's wrapper writes the returned text
  // into the same string that this pointer refers to.
  if (done && result) log.Add("call " + method + "(" + arguments() + "): " + *result);
  list.Refresh();
  ActionDone();
  return done;
}

void Demo::LogError(const std::string& what, const std::string& message, const std::string& file) {
  log.Add(what + ": error: " + (file.empty() ? "" : file + ": ") + message);
}

std::string Demo::FailureMessage(const std::string& method, std::exception_ptr thrown) {
  return demo::FailureMessage(list.control(), method, thrown);
}

clb::PictureRef Demo::LoadPicture(const std::string& file, std::span<const std::uint8_t> data) {
  try {
    // Empty data selects the file on disk; otherwise the bytes are decoded and the file name
    // serves only for the error line.
    return data.empty() ? list.Services().LoadPicture(file) : list.Services().LoadPictureData(data);
  } catch (...) {
    LogError("LoadPicture", FailureMessage("LoadPicture", std::current_exception()), file);
    return nullptr;
  }
}

void Demo::ActionDone() {
  const clb::CustomListBox& control = list.control();
  const std::string text = "LCount " + std::to_string(control.LCount()) + "    Listindex " +
                           std::to_string(control.Listindex());
  // The label must exist by now: Layout creates it before the sample list is added or the window
  // is shown.
  gtk_label_set_text(GTK_LABEL(status), text.c_str());
  if (print_state) {
    std::fprintf(stdout, "%s\n", StateLine().c_str());
    // Output to a pipe is normally block-buffered, so without the flush a driving program would
    // wait for a line already printed.
    std::fflush(stdout);
  }
}

std::string Demo::StateLine() {
  clb::raster::RasterForm& form = list.Form();
  const clb::CustomListBox& control = list.control();
  const clb::ControlState& s = control.State();
  // Both boxes are dereferenced unchecked, so the form has to contain them under exactly these
  // names.
  clb::raster::RasterPictureBox& canvas = *form.FindPictureBox("TheList");
  clb::raster::RasterPictureBox& thumb = *form.FindPictureBox("ScrollBox");
  clb::WindowRect screen;
  list.Services().GetWindowRect(form.Surface().hWnd(), screen);
  // Rounds to the nearest whole number, halves away from zero: 10.5 prints as 11.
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
         " screen=" + std::to_string(screen.left) + "," + std::to_string(screen.top) +
         " back=" + Shown(control.BackColor()) + " sel=" + Shown(control.SelBoxColor()) +
         " track=" + Shown(control.ScrollBarBackColor());
}

// Returns the widget so that a creation call can be wrapped in place. Only the pointer is stored,
// so the widget has to outlive any later PrintPlaces.
GtkWidget* Demo::Name(const char* name, GtkWidget* widget) {
  named.emplace_back(name, widget);
  return widget;
}

void Demo::PrintPlaces() {
  if (!print_state) return;
  for (const auto& [name, widget] : named) {
    GdkWindow* window = gtk_widget_get_window(widget);
    // A widget has no GDK window before it is realized and no place on the screen while unmapped,
    // so such widgets are left out.
    if (!window || !gtk_widget_get_mapped(widget)) continue;
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    // The allocation is in the widget's GDK window, which may be the toplevel's.
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    // A widget without its own window draws in its parent's, so its offset there is added: origin
    // 100,50 and allocation 20,30 give 120,80. For one with its own window the origin is already
    // its corner.
    if (!gtk_widget_get_has_window(widget)) {
      x += place.x;
      y += place.y;
    }
    std::fprintf(stdout, "widget %s %d %d %d %d\n", name.c_str(), x, y, place.width, place.height);
  }
  std::fflush(stdout);
}

GtkWidget* ActionButton(const char* label, std::function<void()> action) {
  GtkWidget* button = gtk_button_new_with_label(label);
  // A C callback cannot carry captures, so the action moves to the heap and travels as the user
  // data. The closure's destroy notify deletes it when the handler goes away with the button;
  // whatever the action captured by reference must last until then.
  auto* stored = new std::function<void()>(std::move(action));
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
      }),
      stored, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
  return button;
}

// Blocks in a nested main loop until the dialog is answered, so idle callbacks such as a running
// fill go on meanwhile.
std::string ChooseFile(Demo& demo, const char* title, bool save, const char* pattern_name,
                       const char* pattern) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title, GTK_WINDOW(demo.window),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, pattern_name);
  // For "*.png;*.jpg", the first pass adds "*.png" and steps past the semicolon; the second stops
  // at the terminator, adds "*.jpg" and leaves p there, which ends the loop.
  for (const char* p = pattern; *p;) {  // patterns separated by ';'
    const char* end = p;
    while (*end && *end != ';') ++end;
    gtk_file_filter_add_pattern(filter, std::string(p, end).c_str());
    p = *end ? end + 1 : end;
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  std::string path;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The name is a newly allocated string that the caller frees, and may be null when the choice
    // has no local path; g_free accepts null.
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen) path = chosen;
    g_free(chosen);
  }
  gtk_widget_destroy(dialog);
  return path;
}

}  // namespace demo
