#include "apps/shell/commands.h"

namespace shell {

const CommandTable& Commands() {
  static const CommandTable table = [] {
    CommandTable t;
    AddControlCommands(t);
    AddViewCommands(t);
    AddMemberCommands(t);
    AddInputCommands(t);
    AddPersistenceCommands(t);
    return t;
  }();
  return table;
}

}  // namespace shell
