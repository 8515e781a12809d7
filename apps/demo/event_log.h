// The demo's event log: every raised event with its arguments, every property-changed notice and
// every failure, one line each, shown in a text view and written to standard output as it comes
// (flushed, so a program that drives the demo can follow it).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "clb/host/surfaces.h"

namespace demo {

// "MouseDown Button=1 Shift=0 x=10 y=40", in the order the control's events list arguments.
std::string DescribeEvent(clb::ControlEvent event, const clb::EventArguments& arguments);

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
