// The session: it owns the host for the whole run and one form with its control at a time, and
// turns every exception a line can raise into that line's one answer. The control's events and
// notices reach it through the form's sinks; an event's handler line and the posted lines run
// nested, and their answers go into the event entries that `events` prints.
#include "apps/shell/session.h"

#include <cmath>

#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/lexer.h"
#include "clb/core/failure.h"

namespace shell {
namespace {

// Handlers and posted lines may run lines that raise events whose handlers run lines...; past
// this depth a line is refused rather than letting the stack run out.
constexpr int kDeepestNesting = 16;

constexpr clb::Long kWindowX = 100;
constexpr clb::Long kWindowY = 100;

Json EventEntry(clb::ControlEvent event, const clb::EventArguments& a) {
  Json entry = {{"event", clb::EventName(event)}};
  if (a.KeyCode) entry["KeyCode"] = *a.KeyCode;
  if (a.KeyAscii) entry["KeyAscii"] = *a.KeyAscii;
  if (a.Button) entry["Button"] = *a.Button;
  if (a.Shift) entry["Shift"] = *a.Shift;
  if (a.x) entry["x"] = double(*a.x);
  if (a.y) entry["y"] = double(*a.y);
  return entry;
}

}  // namespace

Session::Session() : host_(std::make_unique<clb::raster::RasterHost>()) {}

Outcome Session::Failed(std::string_view message) const {
  const std::string where =
      script_line_ == 0 ? std::string() : "line " + std::to_string(script_line_) + ": ";
  return {.text = "fail: " + where + OneLine(message), .printed = true, .failed = true};
}

// A run-time error is the control's or the host's answer to the line; any other failure is the
// shell's own.
Outcome Session::Answer(const clb::Failure& failure) const {
  if (!failure.ErrorNumber) return Failed(failure.Message);
  return {.text = "error " + std::to_string(*failure.ErrorNumber) + ": " + OneLine(failure.Message),
          .printed = true};
}

Session::~Session() {
  // The control goes before the form that holds its surfaces.
  control_.reset();
  form_.reset();
}

Outcome Session::Run(std::string_view line) {
  if (IsSilentLine(line)) return {};
  if (depth_ >= kDeepestNesting) {
    any_failed_ = true;
    return Failed("lines nested too deeply (handlers or posted lines calling each other)");
  }
  ++depth_;
  Outcome outcome = Dispatch(line);
  --depth_;
  if (outcome.failed) any_failed_ = true;
  return outcome;
}

Outcome Session::Dispatch(std::string_view line) {
  try {
    std::vector<Token> tokens = Tokenize(line);
    if (tokens.front().quoted) throw ShellFailure("a line starts with a command name");
    const std::string name = tokens.front().raw;
    const auto command = Commands().find(name);
    if (command == Commands().end()) throw ShellFailure("unknown command " + name);
    tokens.erase(tokens.begin());
    const std::optional<std::string> result =
        command->second.run(*this, Arguments(line, tokens, command->second.usage));
    if (!result) return {};
    return {.text = *result, .printed = true};
  } catch (...) {
    return Answer(clb::DescribeFailure(std::current_exception()));
  }
}

clb::CustomListBox& Session::Control() {
  if (!control_) throw ShellFailure("no control yet (make one with new)");
  return *control_;
}

clb::raster::RasterForm& Session::Form() {
  Control();
  return *form_;
}

clb::raster::RasterPictureBox& Session::PictureBox(const std::string& name) {
  clb::raster::RasterPictureBox* box = Form().FindPictureBox(name);
  if (!box) throw ShellFailure("the control has no picture box " + name);
  return *box;
}

clb::raster::RasterShape& Session::Shape(const std::string& name) {
  clb::raster::RasterShape* shape = Form().FindShape(name);
  if (!shape) throw ShellFailure("the control has no shape " + name);
  return *shape;
}

void Session::PlaceNewControl(clb::Single width, clb::Single height) {
  ReplaceForm(width, height);
  control_ = clb::CustomListBox::PlaceNew(*form_);
}

// The start runs in its steps so that the session holds the control before its settings are read.
void Session::RestoreControl(clb::Single width, clb::Single height, clb::PropertyBag& bag) {
  ReplaceForm(width, height);
  control_ = std::make_unique<clb::CustomListBox>(*form_);
  control_->Initialize();
  control_->ReadProperties(bag);
}

void Session::ReplaceForm(clb::Single width, clb::Single height) {
  if (Nested()) throw ShellFailure("the control cannot be replaced while it is running");
  control_.reset();
  form_.reset();
  notices_.clear();
  form_ = std::make_unique<clb::raster::RasterForm>(*host_, width, height);
  form_->OnEvent([this](clb::ControlEvent event, const clb::EventArguments& arguments) {
    OnControlEvent(event, arguments);
  });
  form_->OnPropertyChanged([this](const std::string& name) { notices_.push_back(name); });
  form_->SetWindowPosition(kWindowX, kWindowY);
  host_->SetCursorPos(kWindowX + clb::Long(std::floor(width / 2)),
                      kWindowY + clb::Long(std::floor(height / 2)));
}

std::vector<std::string> Session::TakeNotices() {
  return std::exchange(notices_, {});
}

Json Session::TakeEvents() {
  Json list = Json::array();
  for (const auto& entry : events_) list.push_back(*entry);
  events_.clear();
  return list;
}

void Session::SetHandler(clb::ControlEvent event, std::optional<std::string> line) {
  if (line) {
    handlers_[event] = std::move(*line);
  } else {
    handlers_.erase(event);
  }
}

void Session::Post(std::string line) {
  host_->Post([this, line = std::move(line)] { RunPosted(line); });
}

const clb::EventArguments& Session::RunningEventArguments() const {
  if (running_.empty()) throw ShellFailure("no event is running");
  return running_.back().arguments;
}

void Session::OnControlEvent(clb::ControlEvent event, const clb::EventArguments& arguments) {
  // The values as raised, before the handler may change them.
  auto entry = std::make_shared<Json>(EventEntry(event, arguments));
  events_.push_back(entry);
  const auto handler = handlers_.find(event);
  if (handler == handlers_.end()) return;
  const std::string line = handler->second;  // the handler may replace itself
  (*entry)["handler"] = "";
  running_.push_back({entry, arguments});
  const Outcome outcome = Run(line);
  running_.pop_back();
  (*entry)["handler"] = outcome.text;
}

void Session::RunPosted(const std::string& line) {
  const Outcome outcome = Run(line);
  if (running_.empty()) {
    events_.push_back(std::make_shared<Json>(Json{{"posted", line}, {"printed", outcome.text}}));
  } else {
    Json& entry = *running_.back().entry;
    if (!entry.contains("posted")) entry["posted"] = Json::array();
    entry["posted"].push_back({{"line", line}, {"printed", outcome.text}});
  }
}

}  // namespace shell
