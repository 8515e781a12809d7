// An open POSIX file descriptor owned by one object (a unique handle): it is closed when the
// object goes, or earlier by Close, which reports a failure that a destructor would have to drop.
// Beside it, the text of the last system error, for the messages of the callers.
//
// The system calls that write a file go through one table for the process (FileCalls), which
// holds the system's own calls. A test puts a failing call in place of one of them, to see that
// every step of a write that can fail is reported and loses nothing; the program never changes it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace clb::raster {

// The calls by which a file is written and put in place, with the system's signatures.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The system's own calls.
FileCalls SystemFileCalls();

// The table that writes use; a test may change its entries, and puts SystemFileCalls() back.
FileCalls& CurrentFileCalls();

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) CurrentFileCalls().close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failure to close can be reported; false on failure.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return CurrentFileCalls().close(fd) == 0;
  }

 private:
  int fd_;
};

// What errno says, as the system words it ("No such file or directory").
inline std::string ErrnoText() {
  return std::strerror(errno);
}

}  // namespace clb::raster
