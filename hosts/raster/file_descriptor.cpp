// The process's one table of the calls that write files, filled with the system's own calls.
#include "clb/hosts/raster/file_descriptor.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace clb::raster {
namespace {

// open(2) takes its mode as a variadic argument; this gives it a signature a table can hold.
int OpenFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

}  // namespace

FileCalls SystemFileCalls() {
  return {.open = OpenFile,
          .fchown = ::fchown,
          .fchmod = ::fchmod,
          .write = ::write,
          .fsync = ::fsync,
          .close = ::close,
          .rename = ::rename};
}

FileCalls& CurrentFileCalls() {
  static FileCalls calls = SystemFileCalls();
  return calls;
}

}  // namespace clb::raster
