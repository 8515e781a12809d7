// The command table: each command's name and the routine that carries out its line. A routine
// returns what the line prints ("ok" for a command without a result, nothing for quit) and
// throws for everything else: ShellFailure, the control's run-time errors.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "apps/shell/arguments.h"
#include "clb/hosts/raster/image.h"

namespace shell {

class Session;

using Command = std::function<std::optional<std::string>(Session&, const Arguments&)>;
// A command's routine and how its line is written, as `help` lists it ("resize W H").
struct CommandEntry {
  Command run;
  std::string usage;
};
using CommandTable = std::map<std::string, CommandEntry, std::less<>>;

inline const std::string kOk = "ok";

// The control's inner size from arguments `first` and `first + 1` (pixels, may be fractional,
// 0 to 16384), or the default 230 x 105 when there are no more arguments.
struct InnerSize {
  clb::Single width;
  clb::Single height;
};
InnerSize InnerSizeArguments(const Arguments& args, std::size_t first);

// The control as the form shows it, as `png` writes it; at a device scale other than 1, drawn
// afresh at that scale. ShellFailure when there is no control or it is too large to rasterize.
clb::raster::Image Shown(Session& session, int scale = 1);

// Every command, by name.
const CommandTable& Commands();

// The commands by concern, each adding its own to the table.
void AddControlCommands(CommandTable& table);  // new resize window cursor clock timer doevents quit
void AddViewCommands(CommandTable& table);     // state items png canvas pixel canvaspixel
void AddMemberCommands(CommandTable& table);   // call select get set notices
void AddInputCommands(CommandTable& table);    // mouse click dblclick key post on events arg
void AddPersistenceCommands(CommandTable& table);  // save restore

}  // namespace shell
