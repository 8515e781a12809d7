// The command table, and `help`, which lists it.
#include "apps/shell/commands.h"

namespace shell {
namespace {

// help: every command with its arguments, on one line.
std::optional<std::string> Help(Session&, const Arguments& args) {
  args.ExpectCount(0, 0);
  std::string line;
  for (const auto& [name, entry] : Commands()) {
    if (!line.empty()) line += "; ";
    line += entry.usage;
  }
  return line;
}

}  // namespace

const CommandTable& Commands() {
  static const CommandTable table = [] {
    CommandTable t;
    AddControlCommands(t);
    AddViewCommands(t);
    AddMemberCommands(t);
    AddInputCommands(t);
    AddPersistenceCommands(t);
    t["help"] = {Help, "help"};
    return t;
  }();
  return table;
}

}  // namespace shell
