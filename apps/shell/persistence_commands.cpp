// Saving and restoring the control's settings: save FILE and restore FILE [W H], through the
// built-in host's property file.
#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/session.h"
#include "clb/hosts/raster/property_file.h"

namespace shell {
namespace {

// A property file that cannot be read or written is the shell's failure, not the control's.
template <typename F>
auto PropertyFileStep(F&& step) {
  try {
    return step();
  } catch (const clb::raster::PropertyFileError& e) {
    throw ShellFailure(e.what());
  }
}

std::optional<std::string> Save(Session& session, const Arguments& args) {
  args.ExpectCount(1, 1);
  const std::string path = args.File(0, "FILE");
  clb::raster::PropertyFile bag;
  session.Control().WriteProperties(bag);
  PropertyFileStep([&] {
    bag.Save(path);
    return 0;
  });
  return kOk;
}

std::optional<std::string> Restore(Session& session, const Arguments& args) {
  args.ExpectCount(1, 3);
  if (args.Count() == 2) args.FailUsage();
  const std::string path = args.File(0, "FILE");
  const InnerSize size = InnerSizeArguments(args, 1);
  // The file is read and checked first, so that a bad one leaves the earlier control as it was.
  clb::raster::PropertyFile bag =
      PropertyFileStep([&] { return clb::raster::PropertyFile::Load(path, session.Host()); });
  session.RestoreControl(size.width, size.height, bag);
  return kOk;
}

}  // namespace

void AddPersistenceCommands(CommandTable& table) {
  table["save"] = {Save, "save FILE"};
  table["restore"] = {Restore, "restore FILE [W H]"};
}

}  // namespace shell
