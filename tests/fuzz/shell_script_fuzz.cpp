// A whole shell run from an arbitrary script, in-process: a fresh session runs the input line by
// line, as the shell does. Every file argument, absolute or climbing with "..", is mapped to one
// of a few names inside a scratch folder of the process's own, so that a script can save,
// restore, load and draw files without touching anything else; the same path always maps to the
// same file, so a script can restore what it saved. A script's size is capped, and so are the
// sizes that cost time in proportion to their area (a form, a band of the canvas), so that each
// input runs in milliseconds and a slow one is a real hang.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/shell/arguments.h"
#include "apps/shell/failure.h"
#include "apps/shell/lexer.h"
#include "apps/shell/session.h"
#include "scratch_folder.h"

namespace {

constexpr std::size_t kMostScriptBytes = 4096;
constexpr std::size_t kFilesInScratch = 4;
// Sides and row counts beyond this make a line run long without reaching other code; so does a
// device scale beyond a few.
constexpr double kLargestSize = 400;
constexpr double kLargestScale = 4;

// The most that the numbers of the command may be: a size, a band of rows, a scale; 0 for a
// command whose numbers cost no time.
double LargestNumber(std::string_view command) {
  if (command == "new" || command == "resize" || command == "restore" || command == "canvas") {
    return kLargestSize;
  }
  return command == "png" ? kLargestScale : 0;
}

// True for a line that asks for a form, a band or a scale larger than the cap.
bool TooLarge(std::string_view line) {
  std::vector<shell::Token> tokens;
  try {
    tokens = shell::Tokenize(line);
  } catch (const shell::ShellFailure&) {
    return false;  // the shell refuses it at once
  }
  if (tokens.empty()) return false;
  const double largest = LargestNumber(tokens[0].raw);
  if (largest == 0) return false;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].quoted) continue;
    const double value = std::strtod(tokens[i].raw.c_str(), nullptr);
    if (!(value >= -largest && value <= largest)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const clb::fuzz::ScratchFolder scratch;
  static const bool mapped = [] {
    shell::SetFileMapping([](const std::string& path) {
      return scratch.File("f" + std::to_string(std::hash<std::string>{}(path) % kFilesInScratch));
    });
    return true;
  }();
  (void)mapped;
  if (size > kMostScriptBytes) return -1;  // not added to the corpus
  scratch.Empty();

  // Run the script line by line, as the shell's main loop does.
  shell::Session session;
  std::string_view script(reinterpret_cast<const char*>(data), size);
  std::size_t number = 0;
  while (!script.empty() && !session.QuitRequested()) {
    const std::size_t end = std::min(script.find('\n'), script.size());
    std::string_view line = script.substr(0, end);
    script.remove_prefix(std::min(end + 1, script.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    session.SetScriptLine(++number);
    if (TooLarge(line)) continue;
    (void)session.Run(line);
  }
  return 0;
}
