// The property file from arbitrary bytes: loaded, read into a control, written from it and saved.
// A file the store accepted must come back byte for byte: the saved file, loaded and saved again,
// gives the same bytes, and so does reading it into a fresh control and writing that control out.
// A refusal (PropertyFileError, or the control's error at a bad value) is a good answer; a crash,
// a leak or a differing save aborts. A control whose read stopped at a bad value is still written
// and saved, and its file must come back through the store, but not through a control.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/shell/session.h"
#include "clb/core/errors.h"
#include "clb/hosts/raster/property_file.h"
#include "scratch_folder.h"

namespace {

using clb::raster::PropertyFile;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

// Reads the bag into a new control and saves what it writes; false when the read stopped at a
// value that does not convert. Such a control is written as it stands, half read, and need not
// read back the same: its unread settings are those of a control that was never initialized.
bool SaveThroughControl(shell::Session& session, PropertyFile& bag, const std::string& path) {
  bool whole = true;
  try {
    session.RestoreControl(120, 90, bag);
  } catch (const clb::RuntimeError&) {
    whole = false;
  }
  PropertyFile written;
  session.Control().WriteProperties(written);
  written.Save(path);
  return whole;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const clb::fuzz::ScratchFolder scratch;
  static shell::Session session;
  scratch.Empty();
  const std::string input = scratch.File("input.json");
  WriteBytes(input, data, size);

  // Load the bytes; most inputs stop here with a clear refusal.
  PropertyFile bag;
  try {
    bag = PropertyFile::Load(input, session.Host());
  } catch (const clb::raster::PropertyFileError&) {
    return 0;
  }

  // Through a control, then the saved file through the store alone and through a control again.
  const std::string first = scratch.File("first.json");
  const bool read_whole = SaveThroughControl(session, bag, first);
  PropertyFile again = PropertyFile::Load(first, session.Host());
  const std::string second = scratch.File("second.json");
  again.Save(second);
  Check(ReadBytes(second) == ReadBytes(first), "the store saved a loaded file differently");
  const std::string third = scratch.File("third.json");
  if (!read_whole) return 0;
  Check(SaveThroughControl(session, again, third), "a control refused what a control saved");
  Check(ReadBytes(third) == ReadBytes(first), "a control saved a restored file differently");
  return 0;
}
