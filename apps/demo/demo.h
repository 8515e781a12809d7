// clb-demo: one window with a CustomListBox on the GTK host, the buttons and fields that call its
// methods, a property sheet for its nine settings, an event log and a status line. Every call the
// demo makes goes through Demo::Call, so a run-time error of the control is logged instead of
// ending the program, and the status line is brought up to date after it.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "apps/demo/event_log.h"
#include "clb/hosts/gtk/gtk_host.h"

namespace demo {

// The pictures that ship with the demo, built into it.
struct ShippedPicture {
  const char* name;
  std::span<const std::uint8_t> (*data)();
};
std::span<const ShippedPicture> ShippedPictures();  // red, green, blue
std::span<const std::uint8_t> TilePictureData();

struct Demo {
  clb::gtk::GtkListBoxHost list;
  EventLog log;
  GtkWidget* window = nullptr;
  GtkWidget* status = nullptr;
  // Print a machine-readable state line after each action (for tests that drive the demo).
  bool print_state = false;
  // Brings the property sheet's widgets in line with the control (after a restore).
  std::function<void()> sync_sheet;

  // Runs one call into the control; a failure (a run-time error with its number) is logged and
  // false returned.
  bool Call(const std::string& what, const std::function<void(clb::CustomListBox&)>& call);
  // Updates the status line and prints the state line when asked to.
  void ActionDone();
  // "state lcount=12 listindex=2 ..." : the selection, the scroll places and the control's
  // place on the screen.
  std::string StateLine();
};

GtkWidget* MakeItemPanel(Demo& demo);
GtkWidget* MakePropertySheet(Demo& demo);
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
