// A save of the property file under faults: every system call of the write failing in turn, and
// the saving process killed at random moments. Whatever happens, the folder holds the old file
// whole or the new one whole and no temporary file, the failure names the step that failed, and
// the control that was saved keeps everything it had.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clb/hosts/raster/file_descriptor.h"
#include "clb/hosts/raster/property_file.h"
#include "control_fixture.h"

namespace clb::raster {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each case, removed afterwards.
class Folder {
 public:
  Folder() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("clb_save_faults_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- Failing system calls.

// How the chosen call misbehaves.
enum class Fault {
  kFails,          // returns -1 with EIO (a close still closes, as the system's does)
  kWritesHalf,     // a write puts half of what it was given, then the next write fails
  kInterrupted,    // returns -1 with EINTR once, as a signal would make it
  kWritesOneByte,  // every write from this one on puts one byte
};

// The file calls of the process, counted; the call numbered `fail_at` (from 1) misbehaves. The
// names of the calls made are kept in order, so that a case can tell which step it hit.
struct Injection {
  int fail_at = 0;
  Fault fault = Fault::kFails;
  std::vector<std::string> calls;
  bool failing_from_now = false;  // kWritesHalf: the writes after the half one fail

  // Whether this call is the chosen one (and counts it).
  bool Hit(const char* name) {
    calls.emplace_back(name);
    return int(calls.size()) == fail_at;
  }
};

Injection* injection = nullptr;

int Failed(int error) {
  errno = error;
  return -1;
}

int InjectedOpen(const char* path, int flags, mode_t mode) {
  if (injection->Hit("open")) return Failed(EIO);
  return SystemFileCalls().open(path, flags, mode);
}
int InjectedFchown(int fd, uid_t owner, gid_t group) {
  if (injection->Hit("fchown")) return Failed(EIO);
  return SystemFileCalls().fchown(fd, owner, group);
}
int InjectedFchmod(int fd, mode_t mode) {
  if (injection->Hit("fchmod")) return Failed(EIO);
  return SystemFileCalls().fchmod(fd, mode);
}
ssize_t InjectedWrite(int fd, const void* data, size_t size) {
  const bool hit = injection->Hit("write");
  if (injection->failing_from_now) return Failed(ENOSPC);
  if (hit) {
    switch (injection->fault) {
      case Fault::kFails:
        return Failed(EIO);
      case Fault::kInterrupted:
        return Failed(EINTR);
      case Fault::kWritesHalf:
        injection->failing_from_now = true;
        return SystemFileCalls().write(fd, data, std::max<size_t>(1, size / 2));
      case Fault::kWritesOneByte:
        break;
    }
  }
  const bool one_byte = injection->fault == Fault::kWritesOneByte &&
                        int(injection->calls.size()) >= injection->fail_at;
  return SystemFileCalls().write(fd, data, one_byte ? std::min<size_t>(1, size) : size);
}
int InjectedFsync(int fd) {
  if (injection->Hit("fsync")) return Failed(EIO);
  return SystemFileCalls().fsync(fd);
}
int InjectedClose(int fd) {
  const bool hit = injection->Hit("close");
  const int closed = SystemFileCalls().close(fd);
  return hit ? Failed(EIO) : closed;
}
int InjectedRename(const char* from, const char* to) {
  if (injection->Hit("rename")) return Failed(EIO);
  return SystemFileCalls().rename(from, to);
}

// Puts the counting calls in place for its lifetime.
class InjectedCalls {
 public:
  explicit InjectedCalls(Injection& chosen) {
    injection = &chosen;
    CurrentFileCalls() = {.open = InjectedOpen,
                          .fchown = InjectedFchown,
                          .fchmod = InjectedFchmod,
                          .write = InjectedWrite,
                          .fsync = InjectedFsync,
                          .close = InjectedClose,
                          .rename = InjectedRename};
  }
  ~InjectedCalls() {
    CurrentFileCalls() = SystemFileCalls();
    injection = nullptr;
  }
  InjectedCalls(const InjectedCalls&) = delete;
  InjectedCalls& operator=(const InjectedCalls&) = delete;
};

// --- A control saved over its earlier settings.

constexpr Colour kOldBack = 0x00112233;
constexpr Colour kNewBack = 0x00445566;

// A control with three items, the second selected; what WriteProperties gives of it is saved.
struct SavedControl {
  ControlFixture fixture;
  SavedControl() {
    fixture.control().InitProperties();
    for (const char* text : {"one", "two", "three"}) fixture.control().AddItem(text);
    fixture.control().SetListindex(1);
  }
  PropertyFile Written() {
    PropertyFile bag;
    fixture.control().WriteProperties(bag);
    return bag;
  }
};

// The BackColor that a control restored from the file has; the file must load.
Colour RestoredBack(const std::string& path) {
  ControlFixture restored;
  PropertyFile file = PropertyFile::Load(path, restored.host());
  restored.control().ReadProperties(file);
  return restored.control().BackColor();
}

// The failure of a save, or "saved".
std::string SaveOutcome(const PropertyFile& file, const std::string& path) {
  try {
    file.Save(path);
  } catch (const PropertyFileError& e) {
    return e.what();
  }
  return "saved";
}

// The calls of a whole save over an existing file, in order.
std::vector<std::string> CallsOfASave() {
  Folder folder;
  SavedControl control;
  control.Written().Save(folder.File("settings.json"));
  Injection none;
  {
    InjectedCalls calls(none);
    control.Written().Save(folder.File("settings.json"));
  }
  return none.calls;
}

// What a failure of each call of a save says; a failure after the rename loses nothing and is not
// reported, since the new file is in place and whole whichever folder entry reaches the disk.
std::string MessageOfStep(const std::vector<std::string>& calls, std::size_t failed) {
  const auto rename = std::find(calls.begin(), calls.end(), "rename");
  if (calls.begin() + std::ptrdiff_t(failed) > rename) return "saved";
  const std::string& call = calls[failed];
  if (call == "open") return "cannot create a temporary file beside it: ";
  if (call == "fchown") return "cannot set its owner: ";
  if (call == "fchmod") return "cannot set its mode: ";
  if (call == "write") return "cannot write it: ";
  if (call == "fsync") return "cannot flush it to the disk: ";
  if (call == "close") return "cannot close it: ";
  return "cannot put it in place of the old one: ";
}

TEST(SaveFaults, ASaveMakesEveryStepThatCanFail) {
  const std::vector<std::string> calls = CallsOfASave();
  for (const char* step : {"open", "fchmod", "write", "fsync", "close", "rename"}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), step), calls.end()) << step;
  }
  // The folder is opened and flushed after the rename.
  const auto rename = std::find(calls.begin(), calls.end(), "rename");
  EXPECT_NE(std::find(rename, calls.end(), "open"), calls.end());
  EXPECT_NE(std::find(rename, calls.end(), "fsync"), calls.end());
}

// Each call of a save fails in turn. Before the rename the save fails with the step's message and
// the old file stays whole; after it the new file is whole and the save succeeds. No temporary
// file is ever left, and the control keeps its items, selection and settings.
TEST(SaveFaults, EachStepFailingLeavesTheOldFileOrTheNewOneWhole) {
  const std::vector<std::string> calls = CallsOfASave();
  for (std::size_t failed = 0; failed < calls.size(); ++failed) {
    SCOPED_TRACE("call " + std::to_string(failed + 1) + ", " + calls[failed]);
    Folder folder;
    const std::string path = folder.File("settings.json");
    SavedControl control;
    control.fixture.control().SetBackColor(kOldBack);
    control.Written().Save(path);
    const std::string old_text = ReadText(path);
    control.fixture.control().SetBackColor(kNewBack);

    Injection chosen;
    chosen.fail_at = int(failed) + 1;
    std::string outcome;
    {
      InjectedCalls injected(chosen);
      outcome = SaveOutcome(control.Written(), path);
    }
    const std::string expected = MessageOfStep(calls, failed);
    if (expected == "saved") {
      EXPECT_EQ(outcome, "saved");
      EXPECT_EQ(RestoredBack(path), kNewBack);
    } else {
      EXPECT_EQ(outcome, path + ": cannot save: " + expected + std::strerror(EIO));
      EXPECT_EQ(ReadText(path), old_text);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});

    // The control is as it was: a failed save takes nothing from it, and saving again works.
    CustomListBox& saved = control.fixture.control();
    EXPECT_EQ(saved.LCount(), 3);
    EXPECT_EQ(saved.Listindex(), 1);
    EXPECT_EQ(saved.BackColor(), kNewBack);
    control.Written().Save(path);
    EXPECT_EQ(RestoredBack(path), kNewBack);
  }
}

// Writes that are cut short or interrupted go on where they stopped; a write that fails after a
// part of the file was written leaves no part of it anywhere.
TEST(SaveFaults, ShortAndInterruptedWritesGiveTheWholeFileOrNone) {
  const std::vector<std::string> calls = CallsOfASave();
  const int first_write = int(std::find(calls.begin(), calls.end(), "write") - calls.begin()) + 1;
  const struct {
    const char* what;
    Fault fault;
    bool saved;
  } cases[] = {
      {"interrupted by a signal", Fault::kInterrupted, true},
      {"one byte at a time", Fault::kWritesOneByte, true},
      {"half, then the disk is full", Fault::kWritesHalf, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::string path = folder.File("settings.json");
    SavedControl control;
    control.fixture.control().SetBackColor(kOldBack);
    control.Written().Save(path);
    const std::string old_text = ReadText(path);
    control.fixture.control().SetBackColor(kNewBack);
    Injection chosen;
    chosen.fail_at = first_write;
    chosen.fault = c.fault;
    std::string outcome;
    {
      InjectedCalls injected(chosen);
      outcome = SaveOutcome(control.Written(), path);
    }
    if (c.saved) {
      EXPECT_EQ(outcome, "saved");
      EXPECT_EQ(RestoredBack(path), kNewBack);
    } else {
      EXPECT_EQ(outcome, path + ": cannot save: cannot write it: " + std::strerror(ENOSPC));
      EXPECT_EQ(ReadText(path), old_text);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
  }
}

// --- A save killed at random moments.

// Rounds of the kill loop: a few in every test run, more when CLB_KILL_ROUNDS asks.
int KillRounds() {
  const char* asked = std::getenv("CLB_KILL_ROUNDS");
  const int rounds = asked ? std::atoi(asked) : 0;
  return rounds > 0 ? rounds : 25;
}

// A script that saves two different settings in turn, again and again, until it is killed. A
// font name of a megabyte (a name may be as long as the file allows) makes each save spend most
// of its time writing and flushing, where a kill hurts most.
std::string SavingScript(const std::string& path) {
  std::string script = "new\nset FontInfo \"" + std::string(1 << 20, 'n') + "\" 9\n";
  for (int i = 0; i < 400; ++i) {
    script += "set BackColor " + std::to_string(i % 2 ? kNewBack : kOldBack) + "\n";
    script += "save \"" + path + "\"\n";
  }
  return script;
}

// Starts clb-shell on the script, its output thrown away.
pid_t StartShell(const std::string& script_path) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execl(CLB_SHELL_PATH, CLB_SHELL_PATH, script_path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// clb-shell saves a file over and over and is killed at a random moment, round after round; each
// time the file that is left loads and is one of the two settings, and the next save removes the
// temporary file that the killed one left.
TEST(SaveFaults, ASaveKilledAtAnyMomentLeavesAWholeFile) {
  Folder folder;
  const std::string path = folder.File("settings.json");
  const std::string script = folder.File("save.txt");
  std::ofstream(script) << SavingScript(path);
  // The file exists before the first round, so that every kill finds one to replace.
  {
    SavedControl control;
    control.fixture.control().SetBackColor(kOldBack);
    control.Written().Save(path);
  }
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delay_us(60000, 300000);
  int killed_mid_run = 0;
  int caught_writing = 0;  // kills that left the save's temporary file
  for (int round = 0; round < KillRounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t shell = StartShell(script);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(shell, SIGKILL);
    int status = 0;
    ::waitpid(shell, &status, 0);
    if (WIFSIGNALED(status)) ++killed_mid_run;
    const std::string own_temporary = ".settings.json.tmp-" + std::to_string(shell) + "-";
    for (const std::string& name : folder.Names()) {
      if (name.rfind(own_temporary, 0) == 0) ++caught_writing;
    }
    const Colour back = RestoredBack(path);
    EXPECT_TRUE(back == kOldBack || back == kNewBack) << back;
    // Beside the file, at most the temporary files of killed saves, each with its own name.
    for (const std::string& name : folder.Names()) {
      EXPECT_TRUE(name == "settings.json" || name == "save.txt" ||
                  name.rfind(".settings.json.tmp-", 0) == 0)
          << name;
    }
  }
  EXPECT_GT(killed_mid_run, 0) << "no round was killed while it ran";
  RecordProperty("caught_writing", caught_writing);
  SavedControl last;
  last.Written().Save(path);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"save.txt", "settings.json"}));
}

}  // namespace
}  // namespace clb::raster
