// One run of the shell: the host, the form with its control, and what the host has seen of the
// control (notices, raised events, the lines posted or set as event handlers). Lines run through
// Run, at the top level from the script and nested from an event handler or a posted line while
// the control is in the middle of an operation; a nested line's answer is kept with the event
// entry instead of printed.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/shell/format.h"
#include "clb/control/CustomListBox.h"
#include "clb/core/failure.h"
#include "clb/hosts/raster/raster_host.h"

namespace shell {

struct Outcome {
  std::string text;      // the line to print
  bool printed = false;  // false for blank and comment lines and for quit
  bool failed = false;   // the line printed fail:
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs one line and gives its answer; never throws.
  Outcome Run(std::string_view line);
  // The number of the script line now running, from 1; a fail: message names it, also for a
  // handler or posted line that runs inside it. 0 names none.
  void SetScriptLine(std::size_t number) { script_line_ = number; }
  bool QuitRequested() const { return quit_; }
  // True once any line, nested ones included, has printed fail:.
  bool AnyFailed() const { return any_failed_; }

  // For the commands.
  clb::raster::RasterHost& Host() { return *host_; }
  clb::CustomListBox& Control();  // ShellFailure when there is none yet
  clb::raster::RasterForm& Form();
  clb::raster::RasterPictureBox& PictureBox(const std::string& name);
  clb::raster::RasterShape& Shape(const std::string& name);
  // Each destroys any earlier control and its form, makes a form with that inner size (window
  // at 100, 100, cursor at its centre) and starts a control on it: newly placed, or with its
  // settings restored from the store. A restore that stops at a value that does not convert
  // raises its error and leaves the control as far as it got, for the next lines to use.
  void PlaceNewControl(clb::Single width, clb::Single height);
  void RestoreControl(clb::Single width, clb::Single height, clb::PropertyBag& bag);
  // True while a line runs inside another (an event handler or a posted line).
  bool Nested() const { return depth_ > 1; }
  void RequestQuit() { quit_ = true; }

  std::vector<std::string> TakeNotices();
  Json TakeEvents();
  // The line that runs as the host's handler of the event; nothing removes it.
  void SetHandler(clb::ControlEvent event, std::optional<std::string> line);
  // Queues the line as a pending host event.
  void Post(std::string line);
  // The arguments of the event whose handler is running; ShellFailure outside a handler.
  const clb::EventArguments& RunningEventArguments() const;

 private:
  struct RunningEvent {
    std::shared_ptr<Json> entry;
    clb::EventArguments arguments;
  };

  Outcome Dispatch(std::string_view line);
  Outcome Failed(std::string_view message) const;
  Outcome Answer(const clb::Failure& failure) const;
  void ReplaceForm(clb::Single width, clb::Single height);
  void OnControlEvent(clb::ControlEvent event, const clb::EventArguments& arguments);
  void RunPosted(const std::string& line);

  std::unique_ptr<clb::raster::RasterHost> host_;
  std::unique_ptr<clb::raster::RasterForm> form_;
  std::unique_ptr<clb::CustomListBox> control_;
  std::vector<std::string> notices_;
  std::vector<std::shared_ptr<Json>> events_;
  std::vector<RunningEvent> running_;
  std::map<clb::ControlEvent, std::string> handlers_;
  std::size_t script_line_ = 0;
  int depth_ = 0;
  bool quit_ = false;
  bool any_failed_ = false;
};

}  // namespace shell
