// clb-shell: the scripted host of the control. It makes one control on a form of the built-in
// host, reads a script (the file named on the command line, or standard input) line by line and
// prints exactly one line for each line that is neither blank nor a comment. It exits 0 at the
// end of its input or at `quit`, and 1 when any line printed "fail:".
//
// Beyond the commands every host script may use, the shell has these:
//   clock step S START   a stepped clock that starts at START seconds after midnight (0 to
//                        86400, for trying midnight); without START it starts at the clock's
//                        current reading; a step that cannot move the reading (not positive,
//                        below a millionth of a second, or lost in the single's precision at
//                        START) is refused and the clock kept
//   timer                prints the host clock's reading (seconds since midnight, a single)
//   doevents             yields to the host once, so that posted lines run outside the control;
//                        they appear in `events` as {"posted": LINE, "printed": ...}
//   arg NAME VALUE       inside an event handler line: changes the event's argument NAME
//                        (KeyCode, Shift, KeyAscii, Button, x, y) before the control goes on
// and `state` holds, besides the keys every host script may rely on, "Picture" (as `get Picture`
// prints it) and "TheFont" ({"Name", "Size"} of the state's font object).
//
// Choices the commands make:
//   - W and H (new, resize, restore) lie between 0 and 16384; the form's image and a band of the
//     canvas are rasterized only up to 2^25 pixels, and a band of the canvas up to 16384 rows;
//     `canvas FILE Y0 Y1` keeps the rows of that range that the canvas has.
//   - The cursor that `new` places sits at the window's centre, rounded down to whole pixels.
//   - Event handlers set with `on` stay when `new` replaces the control; notices start afresh.
//   - `new`, `restore` and `quit` are refused inside a handler or a posted line, since the
//     control they would end is still running; lines nest at most 16 deep.
//   - Every printed line is ASCII: texts and JSON strings write other characters as \uXXXX, and
//     control characters in messages become blanks.
//   - A posted or handler line that prints fail: counts for the exit code like any other line.
//   - A fail: names the number of the script line that was running, also for a handler or posted
//     line that failed inside it; lines are counted from 1, blank and comment lines included.
//   - Key names are matched exactly as written (Down, not down): the letters A to Z, F1 to F24,
//     NumPad0 to NumPad9 and the usual names of the other virtual keys; a digit is a code.
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "apps/shell/session.h"

namespace {

int RunScript(std::istream& input) {
  shell::Session session;
  std::string line;
  std::size_t number = 0;
  while (!session.QuitRequested() && std::getline(input, line)) {
    session.SetScriptLine(++number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      const shell::Outcome outcome = session.Run(line);
      if (outcome.printed) std::cout << outcome.text << std::endl;
    } catch (const std::bad_alloc&) {
      // Even the answer could not be made; this one takes no memory.
      std::cout << "error 7: Out of memory" << std::endl;
    }
  }
  return session.AnyFailed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc > 2) {
    std::cout << "fail: usage: clb-shell [SCRIPT]" << std::endl;
    return 1;
  }
  if (argc == 1) return RunScript(std::cin);
  std::ifstream script(argv[1], std::ios::binary);
  if (!script) {
    std::cout << "fail: cannot read the script " << shell::OneLine(argv[1]) << std::endl;
    return 1;
  }
  return RunScript(script);
}
