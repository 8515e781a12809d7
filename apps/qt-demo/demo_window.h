// clb-qt-demo: one window with a CustomListBox on the Qt host, the buttons and fields that call
// its methods, a property sheet for its nine properties, an event log and a status line. As in
// the GTK demo, every call goes through DemoWindow::Call, so each is logged with its arguments
// and its result, a run-time error of the control is logged instead of ending the program, and
// every failure is logged by LogError in one style. The log's texts are the GTK demo's own, so
// the two demos read alike.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <span>
#include <string>
#include <type_traits>

#include "apps/demo/call_text.h"
#include "clb/hosts/qt/list_box_widget.h"

namespace qtdemo {

class DemoWindow : public QWidget {
 public:
  // `fill_step`: the most items a fill adds between two frames; 0 for as many as a slice of
  // time allows. `conveniences`: whether the widget's desktop conveniences start on.
  DemoWindow(int fill_step, bool conveniences);

  clb::qt::ListBoxWidget& List() { return *list_; }
  int FillStep() const { return fill_step_; }

  // Calls a method (or a property's setter) of the control and logs the call with its arguments
  // and its result: 'call AddItem("Fig", -1): done', or what `call` returns when it returns a
  // text. False on a failure, which is logged as LogError tells it.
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
  // `arguments` gives at that moment (a fill names the item that failed); a success is logged
  // with `result` unless that is null, for a run its caller logs as one line.
  bool Run(const std::string& method, const std::function<std::string()>& arguments,
           const std::function<void(clb::CustomListBox&)>& call, const std::string* result);
  // Every failure the demo shows, in one style: "WHAT: error: FILE: MESSAGE", the file left out
  // where there is none.
  void LogError(const std::string& what, const std::string& message, const std::string& file = "");
  // A picture from a file, or from `data` built in and called `file`; a failure is logged with
  // the file's name, and null returned.
  clb::PictureRef LoadPicture(const std::string& file, std::span<const std::uint8_t> data = {});
  // Adds a line to the log and to standard output.
  void Log(const std::string& line);
  // The log as shown, one line each.
  QString LogText() const { return log_->toPlainText(); }
  // Updates the status line.
  void ActionDone();
  // Brings the property sheet in line with the control (after a notice).
  std::function<void()> sync_sheet;

 private:
  void ConnectLog();
  QWidget* MakeLeft();
  QWidget* MakeRight(bool conveniences);

  int fill_step_;
  bool hide_moves_ = false;
  clb::qt::ListBoxWidget* list_;
  QPlainTextEdit* log_;
  QLabel* status_;
  clb::Subscription event_log_;
};

// The panels on the right: the methods, and the property sheet.
QWidget* MakeMethodPanel(DemoWindow& demo);
QWidget* MakePropertySheet(DemoWindow& demo);
// Save… and Open… of the settings, each asking for a file.
QWidget* MakeSettingsButtons(DemoWindow& demo);
// The widget's desktop conveniences, all set on or off now, with a toggle each.
QWidget* MakeConvenienceToggles(DemoWindow& demo, bool on);

// Writes the control's properties to the property file `path`, or reads them from it into the
// control (its items stay); logs the outcome, a failure naming the file. True when done.
bool SaveSettings(DemoWindow& demo, const std::string& path);
bool OpenSettings(DemoWindow& demo, const std::string& path);

// Runs a fill, a click on a row and a failing call through the window's own widgets, and checks
// that the log holds the calls and the events; prints what it misses. True when all are there.
bool SelfTest(DemoWindow& demo);

}  // namespace qtdemo
