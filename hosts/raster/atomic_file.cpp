// The steps of an atomic replace, each of which can fail and then says so: follow the links to
// the file replaced, refuse anything but a regular file, remove the leftovers of killed writers,
// create a temporary file that no other save uses, give it the old file's mode and owner, write
// and flush it, rename it over the old file, and flush the folder. The calls that write go
// through the process's table of file calls, so that a test can make any one of them fail.
#include "clb/hosts/raster/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "clb/hosts/raster/file_descriptor.h"

namespace clb::raster {
namespace {

[[noreturn]] void Fail(const std::string& message) {
  throw AtomicFileError(message);
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = CurrentFileCalls().write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("cannot write it: " + ErrnoText());
    done += static_cast<std::size_t>(put);
  }
}

// The file that a path names once its symbolic links are followed, also when the last link
// points at a file that does not exist yet; a relative link is taken from the link's folder.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;  // as the system's own limit, so that a loop of links ends
  std::filesystem::path target = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
      return target;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) Fail("cannot follow its symbolic link: " + error.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  Fail("cannot follow its symbolic links: more than 40 in a row");
}

// The mode and owner of the file that is replaced, or none when there is no file yet; anything
// but a regular file is refused before a byte is written.
std::optional<struct stat> ReplacedFileInfo(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail("cannot look at it: " + ErrnoText());
  }
  if (!S_ISREG(info.st_mode)) Fail("it is not a regular file, and is left as it is");
  return info;
}

// Temporary files are named ".NAME.tmp-PID-COUNT-ATTEMPT" beside the file NAME. A name too long
// to take the additions within a folder entry's 255 bytes is cut, and a hash of the whole name
// keeps it apart from other long names that begin alike.
std::string TemporaryPrefix(const std::filesystem::path& target) {
  constexpr std::size_t kMaxNameKept = 180;  // leaves room for ".", ".tmp-" and three numbers
  const std::string name = target.filename().string();
  if (name.size() <= kMaxNameKept) return "." + name + ".tmp-";
  std::uint64_t hash = 14695981039346656037u;  // 64-bit FNV-1a: the same in every build
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "." + name.substr(0, kMaxNameKept - 17) + "~" + hex + ".tmp-";
}

// A name for the temporary file beside the target that no other save is using.
std::filesystem::path TemporaryPath(const std::filesystem::path& target, int attempt) {
  static unsigned counter = 0;
  std::filesystem::path temporary = target;
  temporary.replace_filename(TemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
                             std::to_string(++counter) + "-" + std::to_string(attempt));
  return temporary;
}

// The writer's process id in a temporary file's name after its prefix, or none when the rest of
// the name is not "PID-COUNT-ATTEMPT".
std::optional<pid_t> WriterOf(std::string_view rest) {
  pid_t pid = 0;
  int dashes = 0;
  bool digit_before = false;
  for (const char c : rest) {
    if (c == '-' && digit_before && dashes < 2) {
      ++dashes;
      digit_before = false;
    } else if (c >= '0' && c <= '9') {
      if (dashes == 0) {
        if (pid > (std::numeric_limits<pid_t>::max() - 9) / 10) return std::nullopt;
        pid = pid * 10 + (c - '0');
      }
      digit_before = true;
    } else {
      return std::nullopt;
    }
  }
  if (dashes != 2 || !digit_before || pid <= 0) return std::nullopt;
  return pid;
}

bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that earlier saves of this target left behind when they were
// killed: only regular files named for this target whose writer no longer runs.
void RemoveLeftovers(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = TemporaryPrefix(target);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::optional<pid_t> writer = WriterOf(std::string_view(name).substr(prefix.size()));
    std::error_code ignored;
    if (writer && ProcessIsGone(*writer) && entry.is_regular_file(ignored) &&
        !entry.is_symlink(ignored)) {
      ::unlink(entry.path().c_str());
    }
  }
}

int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryPath(target, attempt);
    const int fd =
        CurrentFileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's mode, and its owner where the system allows it: a user who
// may not give a file away becomes its owner, as with any editor. The owner comes first, since
// changing it may clear the set-user bits of the mode.
void TakeModeAndOwner(int fd, const std::optional<struct stat>& replaced) {
  if (!replaced) return;
  const FileCalls& calls = CurrentFileCalls();
  if (calls.fchown(fd, replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM) {
    Fail("cannot set its owner: " + ErrnoText());
  }
  if (calls.fchmod(fd, replaced->st_mode & 07777) != 0) Fail("cannot set its mode: " + ErrnoText());
}

// The folder's entry for the renamed file reaches the disk too; a failure here loses nothing,
// since the new file is complete whichever entry the folder keeps.
void FlushFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  FileDescriptor dir(
      CurrentFileCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.get() >= 0) CurrentFileCalls().fsync(dir.get());
}

}  // namespace

void ReplaceFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target = LinkTarget(path);
  const std::optional<struct stat> replaced = ReplacedFileInfo(target);
  RemoveLeftovers(target);
  std::filesystem::path temporary;
  FileDescriptor file(CreateTemporary(target, temporary));
  if (file.get() < 0) Fail("cannot create a temporary file beside it: " + ErrnoText());
  const FileCalls& calls = CurrentFileCalls();
  try {
    TakeModeAndOwner(file.get(), replaced);
    WriteAll(file.get(), text);
    if (calls.fsync(file.get()) != 0) Fail("cannot flush it to the disk: " + ErrnoText());
    if (!file.Close()) Fail("cannot close it: " + ErrnoText());
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) {
      Fail("cannot put it in place of the old one: " + ErrnoText());
    }
  } catch (const AtomicFileError&) {
    ::unlink(temporary.c_str());
    throw;
  }
  FlushFolder(target);
}

}  // namespace clb::raster
