// Scrolling as a user of clb-shell sees it: twenty rows of 13 pixels, Down pressed eight times
// from the first row, then the thumb dragged to the bottom of the track; a thumb drag on a screen
// position past the 16-bit range; and the end of a long list reached by Down.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shell's answers to a script, one per line.
std::vector<std::string> RunShell(const std::string& script) {
  const fs::path path =
      fs::temp_directory_path() / ("clb_scroll_shell_" + std::to_string(::getpid()) + ".clb");
  std::ofstream(path, std::ios::binary) << script;
  const std::string command = "'" CLB_SHELL_PATH "' '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::vector<std::string> lines;
  std::string line;
  for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (pipe) {
    EXPECT_EQ(::pclose(pipe), 0);
  }
  fs::remove(path);
  return lines;
}

TEST(ScrollingInTheShell, DownEightTimesThenTheThumbToTheBottom) {
  std::string script = "new\nset FontInfo \"DejaVu Sans\" 6.4\n";
  for (int i = 0; i < 20; ++i) script += "call AddItem \"Item " + std::to_string(i) + "\"\n";
  script += "mouse down list 1 0 20 5\n";
  for (int i = 0; i < 8; ++i) script += "key down list 40\n";
  script += "state\npixel 223 10\n";
  // The window is at 100, 100: the thumb is pressed at screen y 101 and dragged 200 down.
  script += "cursor 325 101\nmouse down thumb 1 0 4 4\ncursor 325 301\nmouse move thumb 1 0 4 4\n";
  script += "state\npixel 223 95\npixel 223 10\n";

  const std::vector<std::string> lines = RunShell(script);
  ASSERT_EQ(lines.size(), 40u);
  const auto down = nlohmann::json::parse(lines[31]);
  EXPECT_EQ(down["RowHeight"], 13);
  EXPECT_EQ(down["CurIndex"], 8);
  EXPECT_EQ(down["ScrollBox"]["Top"], 8);
  EXPECT_EQ(down["TheList"]["Top"].get<float>(), -12.133333f);
  EXPECT_EQ(lines[32], "#000000") << "the thumb's body at 8 to 22";

  const auto dragged = nlohmann::json::parse(lines[37]);
  EXPECT_EQ(dragged["CurIndex"], 8);
  EXPECT_EQ(dragged["DragY"], 101);
  EXPECT_EQ(dragged["DragTop"], 8);
  EXPECT_EQ(dragged["ScrollBox"]["Top"], 89);
  EXPECT_EQ(dragged["TheList"]["Top"].get<float>(), -156.0f) << "the last row at the bottom";
  EXPECT_EQ(lines[38], "#000000") << "the thumb's body at 89 to 103";
  EXPECT_EQ(lines[39], "#C0C0C0") << "the track where the thumb was";
}

// The script that makes a control with `count` items named by their number.
std::string ItemsScript(int count) {
  std::string script = "new\nset FontInfo \"Verdana\" 6.4\n";
  for (int i = 0; i < count; ++i) script += "call AddItem \"Item " + std::to_string(i) + "\"\n";
  return script;
}

// The thumb at 40 is pressed with the cursor at the top of the 16-bit range and dragged 23
// pixels further down the screen: it follows by 23.
TEST(ScrollingInTheShell, TheThumbFollowsTheCursorPastTheIntegerRange) {
  std::string script = ItemsScript(20);
  script += "mouse down control 1 0 225 40\nwindow 100 32700\ncursor 300 32767\n";
  script += "mouse down thumb 1 0 3 3\ncursor 300 32790\nmouse move thumb 1 0 3 3\nstate\n";

  const std::vector<std::string> lines = RunShell(script);
  ASSERT_EQ(lines.size(), 29u);
  const auto dragged = nlohmann::json::parse(lines.back());
  EXPECT_EQ(dragged["RowHeight"], 13);
  EXPECT_EQ(dragged["DragY"], 32767);
  EXPECT_EQ(dragged["DragTop"], 40);
  EXPECT_EQ(dragged["ScrollBox"]["Top"], 63);
  EXPECT_EQ(dragged["TheList"]["Top"].get<float>(), -107.46667f);
}

// With 2,000 items, Down from the first row to the last shows the last row at the bottom.
TEST(ScrollingInTheShell, DownToTheLastRowOfALongListShowsIt) {
  std::string script = ItemsScript(2000) + "mouse down list 1 0 20 5\n";
  for (int i = 0; i < 1999; ++i) script += "key down list 40\n";
  script += "state\n";

  const std::vector<std::string> lines = RunShell(script);
  ASSERT_EQ(lines.size(), 4003u);
  const auto down = nlohmann::json::parse(lines.back());
  EXPECT_EQ(down["CurIndex"], 1999);
  EXPECT_EQ(down["ShownIndex"], 1999);
  EXPECT_EQ(down["ScrollBox"]["Top"], 89);
  EXPECT_EQ(down["TheList"]["Top"].get<float>(), -(2000.0f * 13 - 104));
}

}  // namespace
