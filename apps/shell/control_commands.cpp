// Making the control and placing it: new, resize, window, cursor, clock, doevents, quit.

#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/session.h"
#include "clb/control/design.h"

namespace shell {
namespace {

// Inner sizes the shell accepts; what the form shows is rasterized on request, so this bounds
// the work of a single `png` or `pixel`.
constexpr clb::Single kLargestSide = 16384;
constexpr double kSecondsPerDay = 86400;

std::optional<std::string> New(Session& session, const Arguments& args) {
  args.ExpectCount(0, 2);
  const InnerSize size = InnerSizeArguments(args, 0);
  session.PlaceNewControl(size.width, size.height);
  return kOk;
}

std::optional<std::string> Resize(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  const InnerSize size = InnerSizeArguments(args, 0);
  session.Form().SetInnerSize(size.width, size.height);
  session.Control().Resize();
  return kOk;
}

std::optional<std::string> Window(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  const clb::Long x = args.Long(0, "X");
  const clb::Long y = args.Long(1, "Y");
  session.Form().SetWindowPosition(x, y);
  return kOk;
}

std::optional<std::string> Cursor(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  session.Host().SetCursorPos(args.Long(0, "X"), args.Long(1, "Y"));
  return kOk;
}

// clock real | clock step S [START]: START defaults to the clock's current reading. The host
// refuses a step that cannot move the clock, which would keep a drag pause waiting for ever.
std::optional<std::string> Clock(Session& session, const Arguments& args) {
  args.ExpectCount(1, 3);
  const std::string kind = args.Word(0, "the clock");
  if (kind == "real") {
    args.ExpectCount(1, 1);
    session.Host().UseRealClock();
    return kOk;
  }
  if (kind != "step") args.FailUsage();
  args.ExpectCount(2, 3);
  const double step = args.Double(1, "S");
  if (step > kSecondsPerDay) throw ShellFailure("S must lie within one day");
  const double start = args.Count() == 3 ? args.Double(2, "START") : session.Host().Timer();
  if (!(start >= 0 && start < kSecondsPerDay)) {
    throw ShellFailure("START must lie between 0 and 86400 seconds");
  }
  session.Host().UseSteppedClock(start, step);
  return kOk;
}

// timer: the host clock's reading, in seconds since midnight.
std::optional<std::string> Timer(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  return FormatSingle(session.Host().Timer());
}

// doevents: yields to the host once, so that lines posted outside the control run now.
std::optional<std::string> DoEvents(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  session.Host().DoEvents();
  return kOk;
}

std::optional<std::string> Quit(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  if (session.Nested()) throw ShellFailure("quit cannot run inside an event or a posted line");
  session.RequestQuit();
  return std::nullopt;
}

}  // namespace

InnerSize InnerSizeArguments(const Arguments& args, std::size_t first) {
  if (args.Count() <= first) return {clb::kPlacementWidth, clb::kPlacementHeight};
  const InnerSize size{args.Single(first, "W"), args.Single(first + 1, "H")};
  if (!(size.width >= 0 && size.width <= kLargestSide && size.height >= 0 &&
        size.height <= kLargestSide)) {
    throw ShellFailure("W and H must lie between 0 and " + FormatSingle(kLargestSide));
  }
  return size;
}

void AddControlCommands(CommandTable& table) {
  table["new"] = {New, "new [W H]"};
  table["resize"] = {Resize, "resize W H"};
  table["window"] = {Window, "window X Y"};
  table["cursor"] = {Cursor, "cursor X Y"};
  table["clock"] = {Clock, "clock real | clock step S [START]"};
  table["timer"] = {Timer, "timer"};
  table["doevents"] = {DoEvents, "doevents"};
  table["quit"] = {Quit, "quit"};
}

}  // namespace shell
