// The plain shell under a small address space: the limit is set on the running process once it
// has filled a list, so that it holds whatever the machine's libraries take plus a little room.
// Loading a picture larger than the room and filling the list on past it end in error 7 on their
// lines, the shell answers every line and goes on, and it ends as it should, never by a signal.
// The sanitizers reserve far more address space than a program uses, so a sanitizer build skips
// this.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clb/hosts/raster/picture_io.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The room left above what the shell holds once the list is filled.
constexpr rlim_t kRoomBytes = rlim_t{48} << 20;

// clb-shell with a pipe to its input and one from its output.
class ShellProcess {
 public:
  ShellProcess() {
    int to_shell[2], from_shell[2];
    EXPECT_EQ(::pipe(to_shell), 0);
    EXPECT_EQ(::pipe(from_shell), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_shell[0], 0);
      ::dup2(from_shell[1], 1);
      for (int fd : {to_shell[0], to_shell[1], from_shell[0], from_shell[1]}) ::close(fd);
      ::execl(CLB_SHELL_PATH, CLB_SHELL_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_shell[0]);
    ::close(from_shell[1]);
    input_ = ::fdopen(to_shell[1], "w");
    output_ = ::fdopen(from_shell[0], "r");
  }
  ~ShellProcess() {
    if (input_) std::fclose(input_);
    if (output_) std::fclose(output_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }

  // Sends the line and reads its one answer.
  std::string Ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), input_);
    std::fflush(input_);
    return ReadLine();
  }
  // Ends its input and waits for it: the wait status.
  int Finish() {
    std::fclose(input_);
    input_ = nullptr;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  std::string ReadLine() {
    std::string line;
    for (int c = std::fgetc(output_); c != EOF && c != '\n'; c = std::fgetc(output_)) {
      line += char(c);
    }
    return line;
  }

  pid_t pid_ = -1;
  bool waited_ = false;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
};

// The address space the process holds now, in bytes.
rlim_t AddressSpaceOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoull(line.substr(7))) << 10;
  }
  return 0;
}

// A PNG of 8192 x 2048 pixels, 64 MiB once decoded, more than the room.
std::string WriteLargePicture(const fs::path& folder) {
  constexpr int kWidth = 8192, kHeight = 2048;
  const std::vector<std::uint8_t> png = EncodePng(*RasterPicture::FromPixels(
      kWidth, kHeight, std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0xFF808080)));
  const fs::path path = folder / "large.png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return path.string();
}

TEST(AddressSpace, TheShellRunsOutOfMemoryAsErrorSevenNeverACrash) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve address space of their own";
  const fs::path folder =
      fs::temp_directory_path() / ("clb_address_space_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string picture = WriteLargePicture(folder);

  ShellProcess shell;
  ASSERT_EQ(shell.Ask("new"), "ok");
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(shell.Ask("call AddItem \"item " + std::to_string(i) + "\""), "ok");
  }
  const rlimit limit{AddressSpaceOf(shell.Pid()) + kRoomBytes,
                     AddressSpaceOf(shell.Pid()) + kRoomBytes};
  ASSERT_GT(limit.rlim_cur, kRoomBytes);
  ASSERT_EQ(::prlimit(shell.Pid(), RLIMIT_AS, &limit, nullptr), 0);

  // The picture does not fit; the list goes on as it was.
  EXPECT_EQ(shell.Ask("call AddImage \"" + picture + "\"").rfind("error 7: Out of memory", 0), 0u);
  EXPECT_EQ(shell.Ask("set Picture \"" + picture + "\"").rfind("error 7: Out of memory", 0), 0u);
  EXPECT_EQ(shell.Ask("call AddItem \"after the picture\""), "ok");
  EXPECT_EQ(shell.Ask("call LCount"), "2001");

  // Items of 256 KiB of text each fill the rest of the room, until one does not fit.
  const std::string long_text(256 << 10, 'x');
  int added = 0;
  std::string answer;
  for (; added < 1000; ++added) {
    answer = shell.Ask("call AddItem \"" + long_text + "\"");
    if (answer != "ok") break;
  }
  EXPECT_EQ(answer.rfind("error 7: Out of memory", 0), 0u) << answer.substr(0, 200);
  EXPECT_GT(added, 0);
  EXPECT_EQ(shell.Ask("call LCount"), std::to_string(2001 + added));
  EXPECT_EQ(shell.Ask("call List 2000"), "\"after the picture\"");

  const int status = shell.Finish();
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace clb::raster
