// clb-qt-demo: the control in a Qt window, with everything a person needs to try it.
//
//   clb-qt-demo [--no-conveniences] [--fill-step N] [--self-test]
//
// The log lines go to standard output as well as the window. --fill-step N has a fill add at most
// N items between two frames, to watch (or stop) it grow. The widget's desktop conveniences start
// on, each with a toggle; --no-conveniences starts them off, so that input acts as the control's
// rules alone say. --self-test drives the window itself (a fill, a click on a row, failures, a
// save and an open of the settings, the conveniences), checks the log and the control, and exits
// 0 when all is there.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "apps/qt-demo/demo_window.h"

namespace {

struct Options {
  int fill_step = 0;
  bool self_test = false;
  bool conveniences = true;
  bool help = false;
};

constexpr const char kUsage[] =
    "usage: clb-qt-demo [--no-conveniences] [--fill-step N] [--self-test]\n";
constexpr const char kHelp[] =
    "  --no-conveniences  start with the desktop conveniences off (the wheel, PageUp/PageDown\n"
    "                     and Home/End, typing to select, a first selection by Down/Up, the\n"
    "                     focus ring)\n"
    "  --fill-step N      a fill adds at most N items (1 to 32767) between two frames\n"
    "  --self-test        drive the window (a fill, a click, failures, the settings file, the\n"
    "                     conveniences), check the log and the control, exit\n"
    "  --help             show this and exit\n";

// Reads the options; Qt has taken its own out of argv already.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--self-test") == 0) {
      options.self_test = true;
    } else if (std::strcmp(argv[i], "--no-conveniences") == 0) {
      options.conveniences = false;
    } else if (std::strcmp(argv[i], "--fill-step") == 0 && i + 1 < argc) {
      const long step = std::strtol(argv[++i], nullptr, 10);
      if (step < 1 || step > 32767) {
        std::cerr << "clb-qt-demo: --fill-step takes a number of items from 1 to 32767\n";
        return false;
      }
      options.fill_step = int(step);
    } else if (std::strcmp(argv[i], "--help") == 0) {
      options.help = true;
    } else {
      std::cerr << kUsage;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  qtdemo::DemoWindow window(options.fill_step, options.conveniences);
  window.show();
  window.List().setFocus();
  if (!options.self_test) return application.exec();
  // The test starts once the window is shown and laid out.
  int result = 1;
  QTimer::singleShot(0, &window, [&] {
    result = qtdemo::SelfTest(window) ? 0 : 1;
    application.quit();
  });
  application.exec();
  return result;
}
