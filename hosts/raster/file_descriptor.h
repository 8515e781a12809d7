// An open POSIX file descriptor owned by one object (a unique handle): it is closed when the
// object goes, or earlier by Close, which reports a failure that a destructor would have to drop.
// Beside it, the text of the last system error, for the messages of the callers.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace clb::raster {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failure to close can be reported; false on failure.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// What errno says, as the system words it ("No such file or directory").
inline std::string ErrnoText() {
  return std::strerror(errno);
}

}  // namespace clb::raster
