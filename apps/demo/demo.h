// clb-demo: one window with a CustomListBox on the GTK host, the buttons and fields that call its
// methods, a property sheet for its nine settings, an event log and a status line. Every call the
// demo makes goes through Demo::Call, so each is logged with its arguments and its result, a
// run-time error of the control is logged instead of ending the program, and the status line is
// brought up to date after it. Every failure is logged by Demo::LogError, in one style.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "apps/demo/event_log.h"
#include "clb/hosts/gtk/gtk_host.h"

namespace demo {

struct Demo {
  clb::gtk::GtkListBoxHost list;
  EventLog log;
  GtkWidget* window = nullptr;
  GtkWidget* status = nullptr;
  // Print a machine-readable state line after each action (for tests that drive the demo).
  bool print_state = false;
  // Leave pointer moves (MouseMove) out of the log.
  bool hide_moves = false;
  // The most items a fill adds between two frames; 0 for as many as a slice of time allows.
  int fill_step = 0;
  // Brings the property sheet's widgets in line with the control (after a restore).
  std::function<void()> sync_sheet;
  // The widgets a program that drives the demo looks for, by name.
  std::vector<std::pair<std::string, GtkWidget*>> named;

  // Calls a method (or a property's setter) of the control and logs the call with its arguments
  // and its result: 'call AddItem("Fig", -1): done', or what `call` returns when it returns a
  // text ('call AddImage(<picture 16 x 16>): picture 3'); a failure is logged as LogError tells
  // it. False on a failure.
  template <typename F>
  bool Call(const std::string& method, const std::string& arguments, F&& call) {
    std::string result = "done";
    return Run(
        method, [&] { return arguments; },
        [&](clb::CustomListBox& control) {
          if constexpr (std::is_void_v<std::invoke_result_t<F&, clb::CustomListBox&>>) {
            call(control);
          } else {
            result = call(control);
          }
        },
        &result);
  }
  // Runs `call` and shows its change. A failure is logged with the method and the arguments
  // `arguments` gives at that moment (a run of calls, such as a fill, names the one that
  // failed); a success is logged with `result` unless that is null, for a run its caller logs as
  // one line.
  bool Run(const std::string& method, const std::function<std::string()>& arguments,
           const std::function<void(clb::CustomListBox&)>& call, const std::string* result);
  // Every failure the demo shows, in one style: "WHAT: error: FILE: MESSAGE", the file left out
  // where there is none.
  void LogError(const std::string& what, const std::string& message, const std::string& file = "");
  // What a failure of `method` says: a run-time error's number and message, except that an
  // AddItem the full list refuses says so in plain words.
  std::string FailureMessage(const std::string& method, std::exception_ptr thrown);
  // A picture from a file, or from `data` built into the demo and called `file`; a failure is
  // logged with the file's name, and null returned.
  clb::PictureRef LoadPicture(const std::string& file, std::span<const std::uint8_t> data = {});
  // Updates the status line and prints the state line when asked to.
  void ActionDone();
  // "state lcount=12 listindex=2 ..." : the selection, the scroll places, the control's place on
  // the screen and the colours it shows.
  std::string StateLine();
  // Gives a widget a name for PrintPlaces.
  GtkWidget* Name(const char* name, GtkWidget* widget);
  // "widget NAME X Y W H" on the screen, for each named widget, when the state is printed.
  void PrintPlaces();
};

// The toggles of what the demo shows: the desktop theme and the pointer moves in the log.
GtkWidget* MakeShowToggles(Demo& demo);
GtkWidget* MakeItemPanel(Demo& demo);
GtkWidget* MakePropertySheet(Demo& demo);
// Adds a picture that ships with the demo to the control's pictures.
void AddShippedPicture(Demo& demo, const ShippedPicture& shipped);
// The host's desktop conveniences, all set on or off now, with a toggle each.
GtkWidget* MakeConvenienceToggles(Demo& demo, bool on);
// The sample list: three pictures and a dozen fruits and vegetables, some with pictures.
void AddSampleList(Demo& demo);

// A button with a label that runs `action` when clicked.
GtkWidget* ActionButton(const char* label, std::function<void()> action);
// Asks for a file to open or save; empty when the person cancels.
std::string ChooseFile(Demo& demo, const char* title, bool save, const char* pattern_name,
                       const char* pattern);

}  // namespace demo
