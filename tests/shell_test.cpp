// clb-shell driven from outside, as users and other tests drive it: scripts go in through a file
// or standard input, and every answer is checked line by line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "clb/hosts/raster/picture_io.h"
#include "painting_support.h"

namespace {

namespace fs = std::filesystem;

// What one run of the shell gave back: standard output split into lines, and the exit code. The
// shell answers each script line that is neither blank nor a comment with one line, so a test
// finds an answer by position: in a script without such silent lines, lines[i] answers script line
// i + 1, since failure messages count from 1.
struct ShellRun {
  std::vector<std::string> lines;
  int exit_code = -1;  // -1 when the shell did not exit normally
};

// A directory of its own for each test, so that written files do not meet.
class ShellTest : public ::testing::Test {
 protected:
  // The process id keeps two runs of the test program apart, and the test's name keeps the tests
  // of one run apart. The directory outlives a single Run, so a test can write a file in one run
  // and use it in the next.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("clb_shell_test_" + std::to_string(::getpid()) + "_" + info->name());
    fs::create_directories(dir_);
  }
  // googletest calls this after a failed ASSERT too. remove_all takes a symbolic link away without
  // following it, so the link and FIFO tests need no clean-up of their own.
  void TearDown() override { fs::remove_all(dir_); }

  // Gives the absolute path by which the test itself reaches a file that a script names
  // relatively, such as shown.png.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the shell on the script, from a file argument or from standard input, in the test's
  // directory.
  ShellRun Run(const std::string& script, bool from_stdin = false) {
    // A second Run in the same test overwrites this file. Other files that an earlier run left in
    // the directory stay.
    const std::string script_path = Path("script.clb");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the shell opens the file. Binary mode passes carriage returns and zero bytes on as the test
    // wrote them.
    std::ofstream(script_path, std::ios::binary) << script;
    // The cd makes relative file names in a script land in the test's directory. CLB_SHELL_PATH
    // has to be a string literal, because it is joined to the quotes around it at compile time.
    // With from_stdin the same file is redirected into the shell instead of being named as its
    // argument.
    const std::string command = "cd '" + dir_.string() + "' && '" CLB_SHELL_PATH "' " +
                                (from_stdin ? "< " : "") + "'" + script_path + "'";
    // Mode "r" captures standard output alone; whatever goes to standard error does not become a
    // line of the run.
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // The output is read to its end before pclose waits for the process. The other way round, a
    // shell with more output than the pipe holds would block on writing while the test waits for
    // it to end. Appending by count keeps zero bytes, which a C string would cut off.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    ShellRun run;
    // pclose returns a wait status, not the exit code itself, so the code has to be taken out with
    // the wait macros.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(output);
    // The newline that ends the last answer adds no empty line after it, so sizes can be compared
    // with the number of answers expected. An empty line in the middle would count.
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
  }

  // The one answer of the last line of the script.
  std::string Last(const std::string& script) {
    // An empty run gives an empty text, so the caller's comparison fails with a message instead of
    // back() being called on an empty vector.
    const ShellRun run = Run(script);
    return run.lines.empty() ? "" : run.lines.back();
  }

  fs::path dir_;
};

bool StartsWith(const std::string& s, const std::string& prefix) {
  // rfind with position 0 can match at the very start and nowhere else, so a prefix that occurs
  // later in the text does not count and the rest is not searched.
  return s.rfind(prefix, 0) == 0;
}

TEST_F(ShellTest, BlankAndCommentLinesPrintNothingAndEveryOtherLineOne) {
  // Seven lines, of which new and cursor are answered. The first of them ends in a carriage return
  // and newline, which must not become part of the command name.
  const ShellRun run = Run("\n# a comment\n   \n  # indented comment\nnew\r\ncursor 1 2\n\t\n");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(run.exit_code, 0);
}

// Each bad line is followed by state, which shows both that the script went on and that a control
// is still there to be described.
TEST_F(ShellTest, LinesTheShellCannotCarryOutFailAndTheScriptGoesOn) {
  const struct {
    const char* line;
    const char* says;  // part of the message
  } cases[] = {
      {"frobnicate", "unknown command"},
      {"window 12x 40", "whole number"},
      {"window 3000000000 0", "does not fit"},
      {"window -2147483649 0", "does not fit"},
      {"cursor 0x80000000 0", "does not fit"},
      {"window 99999999999999999999999 0", "too large"},
      {"resize 1e39 5", "does not fit"},
      {"resize nan 5", "finite"},
      {"resize -1 5", "between"},
      {"resize 5", "usage"},
      {"set BackColor 0x100000000", "does not fit"},
      {"set BackColor -1", "does not fit"},
      {"set Sorted 32768", "does not fit"},
      {"call AddItem \"abc", "unterminated"},
      {"call AddItem \"a\\q\"", "escape"},
      {"call AddItem \"\\u12\"", "four hexadecimal"},
      {"call AddItem \"a\"b", "blank must follow"},
      {"call AddItem abc", "double quotes"},
      {"call Frob", "no method"},
      {"get Frob", "no property"},
      {"mouse down scrollbar 1 0 1 1", "SURFACE"},
      {"mouse sideways list 1 0 1 1", "usage"},
      {"on Frob state", "EVENT"},
      {"post post state", "post"},
      {"arg KeyCode 1", "no event"},
      {"clock step 1 90000", "START"},
      // Steps that could never end a drag pause.
      {"clock step 0 1000", "positive"},
      {"clock step -0.5 1000", "positive"},
      {"clock step inf 1000", "finite"},
      {"clock step 1e-12 86399", "too small"},
      {"clock step 5e-7 0", "too small"},
      {"clock step 0.001 86399", "unchanged"},
      {"clock step 86400 10", "unchanged"},
      {"clock sometimes", "usage"},
      {"pixel 230 0", "within"},
      {"pixel 0 -1", "within"},
      {"canvaspixel 0 100000", "within"},
      {"canvas out.png 50 50", "no rows"},
      {"png /nonexistent-dir/x.png", ""},
      {"png x.png 0", "from 1 to 8"},
      {"png x.png 9", "from 1 to 8"},
      {"png x.png 1.5", "whole number"},
      {"png x.png 2 2", "usage: png FILE [SCALE]"},
      {"\"new\"", "command name"},
      {"new \xff\xfe", "UTF-8"},
      // A text handed on as UTF-8 (a font name, a file name) cannot carry a lone code unit.
      {"set FontInfo \"\\uD800\" 11", "unpaired surrogate"},
      {"png \"a\\uDC00.png\"", "unpaired surrogate"},
      {"key down list Frob", "key name"},
      {"key down list F25", "key name"},
      {"key down list a", "key name"},
      {"set BackColor #12345", "#RRGGBB"},
      {"set BackColor #GG0000", "#RRGGBB"},
      {"select", "usage"},
      {"select 40000", "does not fit"},
      {"help me", "usage"},
  };
  std::string script = "new\n";
  for (const auto& c : cases) script += std::string(c.line) + "\nstate\n";
  const ShellRun run = Run(script);
  // Checked with ASSERT because the loop indexes by position: one answer too few or too many would
  // shift all the later cases or read past the end.
  ASSERT_EQ(run.lines.size(), 1 + 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& answer = run.lines[1 + 2 * i];
    EXPECT_TRUE(StartsWith(answer, "fail: ")) << cases[i].line << " -> " << answer;
    EXPECT_NE(answer.find(cases[i].says), std::string::npos) << cases[i].line << " -> " << answer;
    // state answers with a JSON object, so an opening brace is enough to tell it from a failure.
    EXPECT_TRUE(StartsWith(run.lines[2 + 2 * i], "{"))
        << "the script goes on after " << cases[i].line;
  }
  // The last line of the script succeeds, so the code 1 shows that an earlier failure is
  // remembered until the end.
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(ShellTest, CommandsBeforeNewFailForWantOfAControl) {
  for (const char* line : {"state", "items", "png x.png", "resize 100 100", "get BackColor",
                           "call LCount", "mouse down list 1 0 1 1", "window 0 0"}) {
    EXPECT_EQ(Last(std::string(line) + "\n"), "fail: line 1: no control yet (make one with new)")
        << line;
  }
}

TEST_F(ShellTest, ExitCodeIsZeroWithoutFailAndQuitEndsTheScript) {
  // A run-time error is the control's or host's answer, not a failure of the shell.
  const ShellRun ok = Run("new\ncall AddImage missing.png\nquit\nfrobnicate\n");
  // The script has four lines but two answers: quit prints nothing and frobnicate after it is not
  // reached. Had it been reached, the exit code below would be 1 as well.
  ASSERT_EQ(ok.lines.size(), 2u);
  EXPECT_TRUE(StartsWith(ok.lines[1], "error 53: ")) << ok.lines[1];
  EXPECT_EQ(ok.exit_code, 0);

  // quit ends the script but does not wipe out the failure before it.
  EXPECT_EQ(Run("frobnicate\nquit\n").exit_code, 1);
  EXPECT_EQ(Run("").exit_code, 0);
}

TEST_F(ShellTest, ReadsStandardInputLikeAScriptFile) {
  // The failing third line is there so that the comparison covers line numbers in messages and the
  // exit code, not just successful answers.
  const std::string script = "new\nstate\nfrobnicate\n";
  const ShellRun from_file = Run(script);
  const ShellRun from_stdin = Run(script, true);
  EXPECT_EQ(from_file.lines, from_stdin.lines);
  EXPECT_EQ(from_stdin.exit_code, 1);
  EXPECT_EQ(from_stdin.lines.size(), 3u);
}

TEST_F(ShellTest, NewControlStateHasNoItemsAndItsDesignLayout) {
  const ShellRun run = Run("new\nstate\n", true);
  ASSERT_EQ(run.lines.size(), 2u);
  // The answer is parsed, so this test does not depend on the order of the keys or on how numbers
  // are written; SinglesPrintAsTheShortestDecimalWithoutExponent checks the text itself.
  const auto state = nlohmann::json::parse(run.lines[1]);
  EXPECT_EQ(state["LastItem"], -1);
  EXPECT_EQ(state["CurIndex"], -1);
  EXPECT_EQ(state["ShownIndex"], -1);
  EXPECT_EQ(state["LastImage"], -1);
  EXPECT_EQ(state["Scrolling"], 0);
  EXPECT_EQ(state["LastWidth"], 230);
  EXPECT_EQ(state["LastHeight"], 105);
  EXPECT_EQ(state["TheList"]["Left"], 0);
  // The layout follows from the width of 230: the list gets 230 - 12 - 1 = 217, the track begins
  // one pixel further at 218, and the thumb one pixel inside the track at 219.
  EXPECT_EQ(state["TheList"]["Width"], 217);
  EXPECT_EQ(state["VScrollBar"]["Left"], 218);
  EXPECT_EQ(state["VScrollBar"]["Height"], 105);
  EXPECT_EQ(state["VScrollBar"]["BackColor"], 0xC0C0C0);
  EXPECT_EQ(state["ScrollBox"]["Left"], 219);
  EXPECT_EQ(state["ScrollBox"]["Top"], 1);
  EXPECT_EQ(state["UserControl"]["ScaleWidth"], 230);
  // Height is in units fifteen times finer than the pixels of LastHeight, so 105 pixels give 1575.
  EXPECT_EQ(state["UserControl"]["Height"], 105 * 15);
  // For these keys and those in the checks below, presence alone is required; their values are
  // left open here.
  for (const char* key : {"RowHeight", "Sorted", "Graphical", "SelBoxColor", "DragY", "DragTop",
                          "TileWidth", "TileHeight"}) {
    EXPECT_TRUE(state.contains(key)) << key;
  }
  for (const char* key : {"Top", "Height", "ScaleWidth", "ScaleHeight", "BackColor", "ForeColor"}) {
    EXPECT_TRUE(state["TheList"].contains(key)) << key;
  }
  EXPECT_TRUE(state["VScrollBar"].contains("BorderColor"));
  EXPECT_TRUE(state["ScrollBox"].contains("ScaleHeight"));
  EXPECT_TRUE(state["ImageSizer"].contains("AutoRedraw"));
}

TEST_F(ShellTest, SinglesPrintAsTheShortestDecimalWithoutExponent) {
  // The width 16000 gives a list of 16000 - 12 - 1 = 15987, large enough that a printer limited to
  // few digits would round it or turn to an exponent.
  const ShellRun run = Run("new\nresize 16000 105\nstate\nresize 100.3 60.5\nstate\n");
  ASSERT_EQ(run.lines.size(), 5u);
  // Looked for in the raw line, because parsing would hide how the number was written. The text
  // also fixes the order of the list's first keys.
  EXPECT_NE(run.lines[2].find("\"TheList\": {\"Left\": 0, \"Top\": 0, \"Width\": 15987,"),
            std::string::npos)
      << run.lines[2];
  const auto state = nlohmann::json::parse(run.lines[4]);
  const float width = 100.3f;
  // The expected value is worked out in single precision with the same two subtractions, and the
  // parsed double is narrowed back to a single. Comparing as doubles would fail, since 100.3 has
  // no exact binary form.
  EXPECT_EQ(float(state["TheList"]["Width"].get<double>()), width - 12.0f - 1.0f);
  EXPECT_EQ(float(state["UserControl"]["ScaleHeight"].get<double>()), 60.5f);
  // The single nearest to 100.3 is about 100.300003 when widened to a double. The short form shows
  // that the printing stops at the digits a single needs.
  EXPECT_NE(run.lines[4].find("\"ScaleWidth\": 100.3,"), std::string::npos) << run.lines[4];
}

TEST_F(ShellTest, NewControlIsDrawnWithItsTrackAndThumb) {
  // The list covers x 0 to 216 and the track starts at 218, so column 217 belongs to neither. The
  // height is 105, so y 104 is the last row.
  const ShellRun run =
      Run("new\npng shown.png\n"
          "pixel 217 50\n"    // the control's black background between list and track
          "pixel 223 50\n"    // the track's face
          "pixel 218 50\n"    // its left border
          "pixel 223 104\n"   // its bottom border
          "pixel 223 16\n");  // the track just below the thumb
  ASSERT_EQ(run.lines.size(), 7u);
  EXPECT_EQ(run.lines[1], "ok");
  EXPECT_EQ(run.lines[2], "#000000");
  EXPECT_EQ(run.lines[3], "#C0C0C0");
  EXPECT_EQ(run.lines[4], "#808080");
  EXPECT_EQ(run.lines[5], "#808080");
  EXPECT_EQ(run.lines[6], "#C0C0C0");

  // The PNG's header: 230 x 105.
  std::ifstream png(Path("shown.png"), std::ios::binary);
  // A PNG starts with an 8-byte signature, then the length and type of its first chunk, 4 bytes
  // each. Width and height follow at offsets 16 and 20, so 24 bytes are enough.
  std::vector<unsigned char> header(24);
  png.read(reinterpret_cast<char*>(header.data()), 24);
  ASSERT_TRUE(png);
  // PNG stores its integers with the highest byte first. Putting the bytes together by shifts
  // gives the same result whatever the byte order of the machine.
  const auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  EXPECT_EQ(be32(16), 230);
  EXPECT_EQ(be32(20), 105);

  // The thumb covers x 219..228, y 1..15: it shows the thumb picture, not the track.
  std::string script = "new\n";
  // Asks for a block of 17 rows by 12 columns, row by row, one pixel wider than the thumb on the
  // left and right and one taller above and below.
  for (int y = 0; y <= 16; ++y) {
    for (int x = 218; x <= 229; ++x)
      script += "pixel " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  const ShellRun thumb = Run(script);
  ASSERT_EQ(thumb.lines.size(), 1u + 17 * 12);
  // Turns a position into its answer's index: one line for new, then 12 answers for each row.
  // Position (219, 1) is at 1 + 12 + 1 = 14.
  const auto at = [&](int x, int y) { return thumb.lines[1 + (y * 12) + (x - 218)]; };
  int not_track = 0;
  for (int y = 1; y <= 15; ++y) {
    for (int x = 219; x <= 228; ++x) not_track += at(x, y) != "#C0C0C0";
  }
  // More than 75 of the 150 pixels have to differ from the track's face. Asking for all of them
  // would fail if the thumb picture used that same colour somewhere.
  EXPECT_GT(not_track, 10 * 15 / 2) << "the thumb picture shows over the track";
  for (int x = 219; x <= 228; ++x) {
    // The rows just above and below the thumb must look like plain track, which pins the thumb's
    // height to exactly the rows 1 to 15.
    EXPECT_EQ(at(x, 0), "#808080") << "the track's top border above the thumb at x " << x;
    EXPECT_EQ(at(x, 16), "#C0C0C0") << "the track below the thumb at x " << x;
  }
}

// The frame a png line wrote, as 0x00RRGGBB pixels.
clb::raster::Image ReadFrame(const std::string& path) {
  const clb::raster::RasterPictureRef picture = clb::raster::ReadPictureFile(path);
  clb::raster::Image image;
  image.Width = picture->Width();
  image.Height = picture->Height();
  // The mask clears the top byte, so two frames are compared by colour alone.
  for (const std::uint32_t pixel : picture->Pixels()) image.Pixels.push_back(pixel & 0xFFFFFF);
  return image;
}

// At a device scale the png is the control drawn afresh at that many device pixels per pixel:
// W·SCALE × H·SCALE, laid out as at scale 1 (the selection box's band), with text drawn at the
// higher resolution rather than the scale-1 pixels enlarged. Scale 1 is the frame as shown.
TEST_F(ShellTest, PngAtAScaleIsTheControlDrawnAtThatResolution) {
  const ShellRun run =
      Run("new 120 60\ncall AddItem \"Apple\"\ncall AddItem \"Banana\"\nselect 1\n"
          "png plain.png\npng one.png 1\npng two.png 2\npng three.png 3\n");
  // The files are opened next, so a png line that failed has to stop the test here.
  ASSERT_EQ(run.exit_code, 0);
  const clb::raster::Image plain = ReadFrame(Path("plain.png"));
  EXPECT_EQ(plain.Width, 120);
  EXPECT_EQ(plain.Height, 60);
  EXPECT_TRUE(clb::SamePixels(ReadFrame(Path("one.png")), plain));
  for (const int scale : {2, 3}) {
    const clb::raster::Image scaled = ReadFrame(Path(scale == 2 ? "two.png" : "three.png"));
    ASSERT_EQ(scaled.Width, 120 * scale);
    ASSERT_EQ(scaled.Height, 60 * scale);
    // Copying each scale-1 pixel into a block would satisfy the sizes and the row check below.
    // This is the check that tells a fresh drawing from such an enlargement.
    EXPECT_FALSE(clb::SamePixels(scaled, clb::Enlarged(plain, scale))) << "scale " << scale;
    // Right of the texts, every row shows as at scale 1: the rows, the selection box's band and
    // the control's background lie where they lay.
    for (int y = 0; y < plain.Height; ++y) {
      for (int dy = 0; dy < scale; ++dy) {
        // Column 100 lies inside the list, which is 120 - 13 = 107 wide. At scale 3, the pixels
        // (300, 30), (300, 31) and (300, 32) must all equal pixel (100, 10) of the plain frame.
        EXPECT_EQ(scaled.At(100 * scale, y * scale + dy), plain.At(100, y)) << "row " << y;
      }
    }
  }
}

TEST_F(ShellTest, PostedLinesRunAtTheNextYieldAndAreReportedAsEvents) {
  // The post at the end is queued with no yield after it. It is answered with its own ok and
  // nothing more, which the count of 8 lines confirms.
  const ShellRun run =
      Run("new\npost cursor 1 2\npost frobnicate \"\\u00e9\"\nevents\ndoevents\nevents\nevents\n"
          "post state\n");
  ASSERT_EQ(run.lines.size(), 8u);
  EXPECT_EQ(run.lines[3], "[]") << "nothing runs before the host is yielded to";
  EXPECT_EQ(run.lines[5],
            "[{\"posted\": \"cursor 1 2\", \"printed\": \"ok\"}, {\"posted\": \"frobnicate "
            "\\\"\\\\u00e9\\\"\", \"printed\": \"fail: line 5: unknown command frobnicate\"}]");
  EXPECT_EQ(run.lines[6], "[]") << "events clears the list";
  EXPECT_EQ(run.exit_code, 1) << "a posted line that failed counts";
}

TEST_F(ShellTest, PostedLinesRunWhereTheControlYieldsAndGoWithTheRunningEvent) {
  std::string script = "new\nclock step 0.05\n";
  // Thirty rows are more than the list can show at once, so the drag further down has something to
  // scroll.
  for (int i = 0; i < 30; ++i) script += "call AddItem \"item " + std::to_string(i) + "\"\n";
  script +=
      // A handler that yields: the posted line runs inside the event.
      "post cursor 5 5\non MouseDown doevents\nmouse down list 1 0 1 1\non MouseDown\nevents\n"
      // A drag above the list waits and yields before the control raises MouseMove.
      "post get BackColor\nmouse move list 1 0 5 -20\nevents\n";
  const ShellRun run = Run(script);
  // The set-up gives 32 answers, indexes 0 to 31. The eight lines after it follow from 32, which
  // puts the two events answers at 36 and 39.
  ASSERT_EQ(run.lines.size(), 2u + 30 + 8);
  EXPECT_EQ(run.lines[36],
            "[{\"event\": \"MouseDown\", \"Button\": 1, \"Shift\": 0, \"x\": 1, \"y\": 1, "
            "\"handler\": \"ok\", \"posted\": [{\"line\": \"cursor 5 5\", \"printed\": \"ok\"}]}]");
  // Here the posted line stands beside the event and before it, because it ran in the wait that
  // precedes raising MouseMove. In the first answer it is nested in the event, because the
  // handler's own doevents ran it.
  EXPECT_EQ(run.lines[39],
            "[{\"posted\": \"get BackColor\", \"printed\": \"0x00FFFFFF\"}, "
            "{\"event\": \"MouseMove\", \"Button\": 1, \"Shift\": 0, \"x\": 5, \"y\": -20}]");
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(ShellTest, AClockStepRefusedDuringAPauseLeavesThePauseToEnd) {
  std::string script = "new\nclock step 0.05\n";
  for (int i = 0; i < 30; ++i) script += "call AddItem \"item " + std::to_string(i) + "\"\n";
  // The cursor above the window makes the drag wait; the refused line runs inside that wait.
  script +=
      "mouse down list 1 0 1 1\ncursor 5 5\nevents\npost clock step 0\nmouse move list 1 0 5 -20\n"
      "events\n";
  const ShellRun run = Run(script);
  ASSERT_EQ(run.lines.size(), 2u + 30 + 6);
  EXPECT_EQ(
      run.lines[37],
      "[{\"posted\": \"clock step 0\", \"printed\": \"fail: line 37: the clock step must be a "
      "positive number of seconds\"}, {\"event\": \"MouseMove\", \"Button\": 1, "
      "\"Shift\": 0, \"x\": 5, \"y\": -20}]");
}

TEST_F(ShellTest, AnItemTooWideForTheTextArithmeticStillDraws) {
  const ShellRun run =
      Run("new\nset FontInfo \"DejaVu Sans\" 2048\ncall AddItem \"" + std::string(1400, 'x') +
          "\"\npixel 1 1\npng wide.png\ncanvaspixel 1 1\n");
  ASSERT_EQ(run.lines.size(), 6u);
  // Only the form of the answer is checked, here and for the canvas below. The colour itself
  // depends on how the font draws at this size.
  EXPECT_TRUE(StartsWith(run.lines[3], "#")) << run.lines[3];
  EXPECT_EQ(run.lines[4], "ok");
  EXPECT_TRUE(StartsWith(run.lines[5], "#")) << run.lines[5];
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(ShellTest, SteppedClockStandsStillAndMovesOnAtEachYieldAcrossMidnight) {
  const ShellRun run =
      Run("new\nclock step 0.5 86399.75\ntimer\ntimer\ndoevents\ntimer\nclock step 2 100\ntimer\n"
          "clock real\n");
  // Reading the clock twice gives the same time, and one yield adds the step: 86399.75 + 0.5 =
  // 86400.25, which passes the 86400 seconds of a day and becomes 0.25. The second clock step
  // starts anew at 100.
  EXPECT_EQ(run.lines, (std::vector<std::string>{"ok", "ok", "86399.75", "86399.75", "ok", "0.25",
                                                 "ok", "100", "ok"}));
}

TEST_F(ShellTest, SavedSettingsComeBackAndABadFileLeavesTheControlAsItWas) {
  // Begins like a JSON object but does not parse, so it stands for a file that exists and can be
  // read yet makes no sense; nosuchfile.clbp covers the missing one.
  std::ofstream(Path("damaged.clbp")) << "{ not a property file";
  const ShellRun run =
      Run("new\nset BackColor 0x00112233\nset FontInfo \"DejaVu Sans\" 11\nsave settings.clbp\n"
          "restore settings.clbp 200 90\nget BackColor\nget FontInfo\nstate\n"
          "restore nosuchfile.clbp\nrestore damaged.clbp\nsave /nonexistent-dir/x.clbp\n"
          "get BackColor\nstate\n");
  ASSERT_EQ(run.lines.size(), 13u);
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(run.lines[i], "ok") << i;
  EXPECT_EQ(run.lines[5], "0x00112233");
  EXPECT_EQ(run.lines[6], "\"DejaVu Sans\" 11");
  EXPECT_EQ(nlohmann::json::parse(run.lines[7])["UserControl"]["ScaleWidth"], 200);
  for (int i : {8, 9, 10}) EXPECT_TRUE(StartsWith(run.lines[i], "fail: ")) << run.lines[i];
  EXPECT_EQ(run.lines[11], "0x00112233");
  // Compares the whole state as text, so a change to the size of 200 by 90 or to any other value
  // shown there would be noticed.
  EXPECT_EQ(run.lines[12], run.lines[7])
      << "a file that cannot be read leaves the control as it was";
}

// The keys are read in their own order; the ones before the bad value are applied, the rest
// keep what Initialize left, and the next lines go on with that control.
TEST_F(ShellTest, RestoreThatStopsAtABadValueKeepsTheControlAsFarAsItGot) {
  ASSERT_EQ(Run("new\nset BackColor 0x00112233\nsave settings.clbp\n").lines.size(), 3u);
  nlohmann::json file = nlohmann::json::parse(std::ifstream(Path("settings.clbp")));
  // A text that is no number stands where a colour is expected, in a file that is otherwise as the
  // shell saved it. It still parses as JSON, so the trouble comes up when this key is read and not
  // before.
  file["properties"]["ForeColor"] = "abc";
  std::ofstream(Path("settings.clbp")) << file.dump();
  // This script has no new: restore makes the control itself, and the lines after it show that the
  // control exists although restore ended in an error.
  const ShellRun run =
      Run("restore settings.clbp\nget BackColor\nget ForeColor\nget SelBoxColor\nnotices\n");
  ASSERT_EQ(run.lines.size(), 5u);
  // The bad value is answered as a run-time error, unlike the unreadable files of the test before,
  // which are answered with fail.
  EXPECT_TRUE(StartsWith(run.lines[0], "error 13: ")) << run.lines[0];
  EXPECT_EQ(run.lines[1], "0x00112233");
  EXPECT_EQ(run.lines[2], "0x80000008");
  EXPECT_EQ(run.lines[3], "0x00000000");
  EXPECT_EQ(run.lines[4], "[]");
}

// A FIFO is neither waited on by restore nor replaced by save.
TEST_F(ShellTest, RestoreAndSaveOfAFifoFailAtOnceAndLeaveItAsItIs) {
  // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing here
  // does, so a restore that simply opened it would hang.
  ASSERT_EQ(::mkfifo(Path("pipe.clbp").c_str(), 0644), 0);
  const ShellRun run = Run("new\nrestore pipe.clbp\nsave pipe.clbp\nget BackColor\n");
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_TRUE(StartsWith(run.lines[1], "fail: ")) << run.lines[1];
  EXPECT_NE(run.lines[1].find("not a regular file"), std::string::npos) << run.lines[1];
  EXPECT_TRUE(StartsWith(run.lines[2], "fail: ")) << run.lines[2];
  // The control still has the back colour it had after new, so the refused restore left it alone.
  EXPECT_EQ(run.lines[3], "0x00FFFFFF");
  EXPECT_TRUE(fs::is_fifo(Path("pipe.clbp")));
}

// A save through a symbolic link writes the file it points at, with that file's mode.
TEST_F(ShellTest, SaveThroughALinkReplacesTheFileItPointsAtWithItsMode) {
  std::ofstream(Path("target.clbp")) << "old";
  // Owner-only access differs from what a newly created file gets under the usual umask, so a save
  // that forgot to carry the mode over would be noticed.
  fs::permissions(Path("target.clbp"), fs::perms::owner_read | fs::perms::owner_write);
  // The link's target is relative and is resolved from the directory the link is in, not from the
  // working directory.
  fs::create_symlink("target.clbp", Path("link.clbp"));
  const ShellRun run =
      Run("new\nset BackColor 0x00112233\nsave link.clbp\nrestore target.clbp\nget BackColor\n");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"ok", "ok", "ok", "ok", "0x00112233"}));
  // symlink_status looks at the link itself. A save that renamed a new file over the name
  // link.clbp would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("link.clbp"))));
  EXPECT_EQ(fs::status(Path("target.clbp")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// Every font that the control takes can be saved and restored, whatever the length of its name.
TEST_F(ShellTest, AFontWithALongNameIsSavedAndRestored) {
  // The name belongs to no real font, which also shows that get gives back the name that was set
  // and not that of a substitute.
  const std::string name(300, 'n');
  const ShellRun run = Run("new\nset FontInfo \"" + name +
                           "\" 11\nsave font.clbp\nrestore font.clbp\nget FontInfo\n");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"ok", "ok", "ok", "ok", "\"" + name + "\" 11"}));
}

TEST_F(ShellTest, PicturesAndFontsPrintAsGetShowsThem) {
  const std::string red = CLB_SOURCE_DIR "/samples/pictures/red.png";
  std::ofstream(Path("not-a-picture.png")) << "hello";
  const ShellRun run = Run("new\nget FontInfo\nget Picture\nset Picture " + red +
                           "\nget Picture\nset Picture empty\nget Picture\nset Picture nothing\n"
                           "get Picture\ncall AddImage not-a-picture.png\nset Picture \"empty\"\n"
                           "set FontInfo \"Verdana\" 0\nset FontInfo Verdana 7\n");
  // The last four entries are compared with themselves, so this checks the first nine answers and
  // that there are exactly thirteen. The four are then checked by their beginnings. at() throws
  // when an answer is missing, which googletest reports as a failure.
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"ok", "\"Verdana\" 7", "nothing", "ok", "12x12", "ok",
                                      "empty", "ok", "nothing", run.lines.at(9), run.lines.at(10),
                                      run.lines.at(11), run.lines.at(12)}));
  EXPECT_TRUE(StartsWith(run.lines[9], "error 481: ")) << run.lines[9];
  EXPECT_TRUE(StartsWith(run.lines[10], "error 53: ")) << "a quoted \"empty\" is a file name";
  EXPECT_TRUE(StartsWith(run.lines[11], "fail: line 12: SIZE")) << run.lines[11];
  EXPECT_TRUE(StartsWith(run.lines[12], "fail: line 13: NAME must be a text")) << run.lines[12];
}

TEST_F(ShellTest, TextsKeepEveryCodeUnitOnTheWayInAndOut) {
  const ShellRun run =
      Run("new\nitems\ncall AddItem \"a\\\"b\\\\c\\n\\t\\u0000\\uD800z\xC3\xA9\xF0\x9F\x98\x80\"\n"
          "call List 0\nitems\n");
  ASSERT_EQ(run.lines.size(), 5u);
  EXPECT_EQ(run.lines[1], "{\"Items\": null, \"ItemImages\": null}") << "no storage yet";
  EXPECT_EQ(run.lines[2], "ok");
  // Output is ASCII, with everything else escaped by UTF-16 code unit. The last character,
  // U+1F600, becomes a pair: less 0x10000 it is 0xF600, whose upper ten bits give D83D and lower
  // ten bits DE00.
  const std::string escaped = "\"a\\\"b\\\\c\\n\\t\\u0000\\uD800z\\u00E9\\uD83D\\uDE00\"";
  EXPECT_EQ(run.lines[3], escaped);
  EXPECT_EQ(run.lines[4], "{\"Items\": [" + escaped + "], \"ItemImages\": [-1]}");
}

// Marks stacked under a letter on the last row, and over one in the middle of the list, ink rows
// of their neighbours: after a band of those rows was read first, the control as shown and its
// canvas show the same ink there, pixel by pixel down a column.
TEST_F(ShellTest, TallInkShowsTheSameInTheFrameAndTheCanvasWhateverWasReadFirst) {
  // The tall item has rows_before empty items above it and rows_after below. The pixels compared
  // run from y0 up to but not including y1.
  struct Case {
    std::string tall;
    int rows_before, rows_after, y0, y1;
  };
  // Repeats the escape as script text, so it is the shell that turns each one into a combining
  // mark.
  const auto marks = [](const char* base, int count, const char* mark) {
    std::string text = base;
    for (int i = 0; i < count; ++i) text += mark;
    return text;
  };
  const Case cases[] = {{marks("a", 12, "\\u0323"), 5, 0, 84, 99},
                        {marks("A", 14, "\\u0301"), 5, 5, 42, 56}};
  for (const Case& c : cases) {
    std::string script = "new\n";
    for (int i = 0; i < c.rows_before; ++i) script += "call AddItem \"\"\n";
    script += "call AddItem \"" + c.tall + "\"\n";
    for (int i = 0; i < c.rows_after; ++i) script += "call AddItem \"\"\n";
    // This must come before the pixel lines: it is the reading of the band that could leave
    // something behind for the later answers to show.
    script += "canvas band.png " + std::to_string(c.y0) + " " + std::to_string(c.y1) + "\n";
    for (int y = c.y0; y < c.y1; ++y) {
      script += "pixel 6 " + std::to_string(y) + "\ncanvaspixel 6 " + std::to_string(y) + "\n";
    }
    const ShellRun run = Run(script);
    // Counts the answers before the first pixel: new, the tall item and canvas make 3, plus the
    // empty items. The first case has 5 + 0 + 3 = 8 of them, then 15 pairs, 38 in all.
    const std::size_t first = std::size_t(c.rows_before + c.rows_after + 3);
    ASSERT_EQ(run.lines.size(), first + 2 * std::size_t(c.y1 - c.y0));
    int inked = 0;
    // Each step takes one pair, the frame's pixel and the canvas's pixel at the same y.
    for (std::size_t i = first; i < run.lines.size(); i += 2) {
      EXPECT_EQ(run.lines[i], run.lines[i + 1]) << "y " << c.y0 + int(i - first) / 2;
      inked += run.lines[i] != "#FFFFFF";
    }
    // Without any ink in the column, two white columns would agree and the comparison would prove
    // nothing.
    EXPECT_GT(inked, 0) << c.tall;
  }
}

TEST_F(ShellTest, EventsCarryTheirArgumentsAsRaisedAndWhatTheirHandlersPrinted) {
  const ShellRun run =
      Run("new\non MouseDown get BackColor\nmouse down list 1 0 10 30.5\n"
          "on MouseDown arg x 5\nmouse down list 2 1 10 3\n"
          "on MouseDown arg KeyAscii 1\nmouse down list 1 0 0 0\n"
          "on MouseDown\nmouse down list 1 4 0 0\nevents\nevents\n");
  ASSERT_EQ(run.lines.size(), 11u);
  EXPECT_EQ(run.lines[9],
            "[{\"event\": \"MouseDown\", \"Button\": 1, \"Shift\": 0, \"x\": 10, \"y\": 30.5, "
            "\"handler\": \"0x00FFFFFF\"}, "
            "{\"event\": \"MouseDown\", \"Button\": 2, \"Shift\": 1, \"x\": 10, \"y\": 3, "
            "\"handler\": \"ok\"}, "
            "{\"event\": \"MouseDown\", \"Button\": 1, \"Shift\": 0, \"x\": 0, \"y\": 0, "
            "\"handler\": \"fail: line 7: the running event has no argument KeyAscii\"}, "
            "{\"event\": \"MouseDown\", \"Button\": 1, \"Shift\": 4, \"x\": 0, \"y\": 0}]");
  EXPECT_EQ(run.lines[10], "[]");
  EXPECT_EQ(run.exit_code, 1) << "the handler that failed counts";
}

TEST_F(ShellTest, HandlersThatRaiseTheirOwnEventStopAtTheNestingLimit) {
  const ShellRun run =
      Run("new\non MouseDown mouse down list 1 0 1 1\nmouse down list 1 0 1 1\nevents\n");
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[2], "ok");
  const auto events = nlohmann::json::parse(run.lines[3]);
  // The script's own line is the first level, and each handler's mouse line is one deeper and
  // raises one more event. The sixteenth level still raises its event, but the handler of that
  // event would be the seventeenth and is refused. The list runs from the outermost event to the
  // innermost.
  ASSERT_EQ(events.size(), 16u);
  EXPECT_EQ(events.front()["handler"], "ok");
  EXPECT_TRUE(StartsWith(events.back()["handler"], "fail: line 3: lines nested too deeply"))
      << events.back()["handler"];
}

// Lines nest at most 16 deep: the script's doevents and 15 posted doevents, each running the
// next from its own yield, all run; one more posted line is refused, and only it.
TEST_F(ShellTest, PostedLinesNestUpToTheLimitAndOneMoreIsRefused) {
  // With 15 posted lines the deepest runs at level 16, the script's doevents being level 1. With
  // 16 the last would be level 17.
  for (const int posted : {15, 16}) {
    SCOPED_TRACE(posted);
    std::string script = "new\n";
    for (int i = 0; i < posted; ++i) script += "post doevents\n";
    script += "doevents\nevents\n";
    const ShellRun run = Run(script);
    // The answers are those to new, to each post, to doevents and to events, hence posted + 3. The
    // doevents is script line posted + 2, which is the line the refusal names.
    ASSERT_EQ(run.lines.size(), std::size_t(posted) + 3);
    const auto events = nlohmann::json::parse(run.lines.back());
    ASSERT_EQ(events.size(), std::size_t(posted));
    int refused = 0;
    for (const auto& entry : events) {
      if (entry["printed"] != "ok") {
        ++refused;
        EXPECT_TRUE(StartsWith(entry["printed"], "fail: line " + std::to_string(posted + 2) +
                                                     ": lines nested too deeply"))
            << entry["printed"];
      }
    }
    EXPECT_EQ(refused, posted - 15);
    EXPECT_EQ(run.exit_code, posted > 15 ? 1 : 0);
  }
}

TEST_F(ShellTest, GarbageNeverCrashesTheShell) {
  // The seed is fixed and the standard defines the generator's sequence, so a script that fails
  // comes up again in the next run.
  std::mt19937 random(20240611);
  // quit is left out because it would end the script early and upset the count of answers.
  // Commands that read or write files named in the script, such as save and png, are left out too.
  const std::vector<std::string> words = {"new",
                                          "state",
                                          "items",
                                          "call",
                                          "get",
                                          "set",
                                          "mouse",
                                          "key",
                                          "click",
                                          "post",
                                          "on",
                                          "events",
                                          "resize",
                                          "window",
                                          "cursor",
                                          "clock",
                                          "pixel",
                                          "canvaspixel",
                                          "notices",
                                          "AddItem",
                                          "List",
                                          "BackColor",
                                          "FontInfo",
                                          "Picture",
                                          "list",
                                          "thumb",
                                          "control",
                                          "down",
                                          "up",
                                          "move",
                                          "press",
                                          "step",
                                          "\"",
                                          "\"\\u",
                                          "\\",
                                          "0x",
                                          "-",
                                          "1e308",
                                          "-32769",
                                          "99999999999999999999",
                                          "0xFFFFFFFFFFFFFFFFFF",
                                          "nan",
                                          "-0",
                                          "3.5",
                                          "empty",
                                          "nothing",
                                          std::string("\0", 1),
                                          "\xC3",
                                          "\xED\xA0\x80",
                                          "#",
                                          "\t"};
  std::string script;
  int expected = 0;
  for (int line = 0; line < 400; ++line) {
    std::string text;
    const int parts = int(random() % 7);
    // Zero to six parts: about a quarter are single random bytes and the rest come from the list.
    // A blank follows two times in three, so words also run together.
    for (int p = 0; p < parts; ++p) {
      if (random() % 4 == 0) {
        text += char(random() % 256);
      } else {
        text += words[random() % words.size()];
      }
      if (random() % 3) text += ' ';
    }
    std::string cleaned;
    // A random newline would split the line in two and make the expected count wrong. Carriage
    // returns at the end are dropped below for a plain line ending.
    for (char c : text) cleaned += c == '\n' ? ' ' : c;
    while (!cleaned.empty() && cleaned.back() == '\r') cleaned.pop_back();
    // Repeats the shell's rule for lines that print nothing: blank ones, and those whose first
    // character after the blanks is #. Everything else, however garbled, must be answered by
    // exactly one line.
    const auto first = cleaned.find_first_not_of(" \t\r");
    if (first != std::string::npos && cleaned[first] != '#') ++expected;
    script += cleaned + "\n";
  }
  const ShellRun run = Run(script);
  // A shell killed by a signal shows up either as -1 or, when the sh that popen starts reports it,
  // as 128 plus the signal number. Both fall outside 0 and 1.
  EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1) << "the shell ended abnormally";
  EXPECT_EQ(int(run.lines.size()), expected);
  for (const std::string& line : run.lines) {
    for (const char c : line) {
      // Holds whether char is signed or not: a byte from 0x80 up is either negative and fails the
      // first comparison, or large and fails the second.
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "every answer is printable ASCII: " << line;
    }
  }
}

// ---- For a scripting user
// -------------------------------------------------------------------------

TEST_F(ShellTest, HelpListsEveryCommandWithItsArgumentsOnOneLine) {
  const ShellRun run = Run("help\n");
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.exit_code, 0);
  const std::string& help = run.lines[0];
  for (const char* usage : {"new [W H]",
                            "restore FILE [W H]",
                            "save FILE",
                            "resize W H",
                            "window X Y",
                            "cursor X Y",
                            "clock real | clock step S [START]",
                            "timer",
                            "doevents",
                            "quit",
                            "state",
                            "items",
                            "png FILE [SCALE]",
                            "canvas FILE [Y0 Y1]",
                            "pixel X Y",
                            "canvaspixel X Y",
                            "call NAME [ARGS]",
                            "get NAME",
                            "set NAME VALUE",
                            "notices",
                            "select N",
                            "click list",
                            "dblclick list",
                            "mouse down|move|up SURFACE BUTTON SHIFT X Y",
                            "key down SURFACE KEY [SHIFT]",
                            "post LINE",
                            "on EVENT [LINE]",
                            "events",
                            "arg NAME VALUE",
                            "help"}) {
    // Each usage is looked for on its own, so the order of the commands and the text between them
    // may change freely.
    EXPECT_NE(help.find(usage), std::string::npos) << usage << " is missing from: " << help;
  }
}

// The line number counts every line of the script, blank and comment lines too.
TEST_F(ShellTest, AFailureNamesItsScriptLine) {
  const ShellRun run = Run("\n# a comment\nnew\nnothing\ncall Nothing\n  \nselect 0\n");
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[1], "fail: line 4: unknown command nothing");
  EXPECT_TRUE(StartsWith(run.lines[2], "fail: line 5: no method Nothing; ")) << run.lines[2];
  EXPECT_EQ(run.lines[3], "error 9: Subscript out of range") << "a run-time error is no failure";
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(ShellTest, KeysAreTakenByNameAsByCode) {
  const struct {
    const char* key;
    int code;
  } cases[] = {{"Down", 40},   {"Up", 38},       {"Left", 37}, {"A", 65},
               {"Z", 90},      {"F1", 112},      {"F24", 135}, {"Return", 13},
               {"Escape", 27}, {"Space", 32},    {"Tab", 9},   {"PageDown", 34},
               {"Delete", 46}, {"NumPad7", 103}, {"40", 40},   {"0x26", 38}};
  std::string script = "new\n";
  // Asking for events after each key empties the list, so each answer holds the one key just
  // pressed.
  for (const auto& c : cases) script += std::string("key down list ") + c.key + "\nevents\n";
  const ShellRun run = Run(script);
  ASSERT_EQ(run.lines.size(), 1 + 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(run.lines[1 + 2 * i], "ok");
    const auto events = nlohmann::json::parse(run.lines[2 + 2 * i]);
    ASSERT_EQ(events.size(), 1u);
    // Names, decimal codes and hexadecimal codes must come out as the same number: 0x26 is 38, the
    // code of Up, and F24 is 112 + 23 = 135, counting on from F1.
    EXPECT_EQ(events[0]["KeyCode"], cases[i].code);
  }

  // A named arrow key moves the selection as its code does, on every surface.
  EXPECT_EQ(Run("new\ncall AddItem \"a\"\ncall AddItem \"b\"\ncall AddItem \"c\"\n"
                "mouse down list 1 0 1 1\nkey down list Down\nkey down thumb Down\n"
                "key down control Up\ncall Listindex\n")
                .lines.back(),
            "1");
}

// #RRGGBB is the colour the screen shows: it reads back as the pixel it paints.
TEST_F(ShellTest, ColoursAreTakenAsHashRgbToo) {
  const ShellRun run =
      Run("new\nset BackColor #FF8000\nget BackColor\nset SelBoxColor #0000ff\nget SelBoxColor\n"
          "set BackColor #102030\ncall AddItem \"a\"\npixel 5 100\nset ForeColor 0x000000FF\n"
          "get ForeColor\n");
  // get shows a colour with red in its lowest byte, the reverse of the # form: #FF8000 has red FF,
  // green 80 and blue 00 and reads back as 0x000080FF. Lower-case digits are taken as well. The
  // pixel at y 100 lies below the one row, so it shows the back colour.
  EXPECT_EQ(run.lines, (std::vector<std::string>{"ok", "ok", "0x000080FF", "ok", "0x00FF0000", "ok",
                                                 "ok", "#102030", "ok", "0x000000FF"}));
}

TEST_F(ShellTest, SelectSelectsARowFromCode) {
  std::string script = "new\n";
  for (int i = 0; i < 20; ++i) script += "call AddItem \"Item " + std::to_string(i) + "\"\n";
  script +=
      "select 12\ncall Listindex\nstate\nselect -1\ncall Listindex\nstate\nselect 20\n"
      "select -2\ncall Listindex\n";
  const ShellRun run = Run(script);
  // One answer for new and twenty for the items put select 12 at index 21, its Listindex at 22 and
  // its state at 23.
  ASSERT_EQ(run.lines.size(), 30u);
  EXPECT_EQ(run.lines[21], "ok");
  EXPECT_EQ(run.lines[22], "12");
  const auto selected = nlohmann::json::parse(run.lines[23]);
  EXPECT_EQ(selected["ShownIndex"], 12);
  // The list is moved up to show lower rows, so a negative Top means that it has scrolled.
  EXPECT_LT(selected["TheList"]["Top"], 0) << "row 12 was brought into view";
  EXPECT_EQ(run.lines[25], "-1");
  const auto cleared = nlohmann::json::parse(run.lines[26]);
  EXPECT_EQ(cleared["ShownIndex"], -1);
  EXPECT_EQ(cleared["TheList"]["Top"], selected["TheList"]["Top"]) << "clearing does not scroll";
  // The rows run from 0 to 19, so 20 is one past the end, and -2 is one below the -1 that clears
  // the selection.
  EXPECT_EQ(run.lines[27], "error 9: Subscript out of range");
  EXPECT_EQ(run.lines[28], "error 9: Subscript out of range");
  // The two refused selections leave the cleared one as it was.
  EXPECT_EQ(run.lines[29], "-1");
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
