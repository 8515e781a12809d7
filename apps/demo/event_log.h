// The demo's event log: every raised event with its arguments, every property-changed notice and
// every failure, one line each, shown in a text view and written to standard output as it comes
// (flushed, so a program that drives the demo can follow it).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "apps/demo/call_text.h"

namespace demo {

class EventLog {
 public:
  EventLog();
  // The scrolled view, to put in the window.
  GtkWidget* Widget() const { return scroller_; }
  void Add(const std::string& line);
  void Clear();

 private:
  GtkWidget* scroller_;
  GtkTextBuffer* buffer_;
  int lines_ = 0;
};

}  // namespace demo
