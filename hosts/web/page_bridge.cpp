// The page's side of each call is a few lines of JavaScript on the object the page hands the
// module as Module.clbGate (hosts/web/gate.js). Text crosses as UTF-8: the module asks an
// entry's length first and gives the page a buffer of that size to write it into.
#include "clb/hosts/web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, clb_page_entry_length, (), {
  const next = Module.clbGate.peek();
  return next === undefined ? -1 : lengthBytesUTF8(next);
});
EM_JS(void, clb_page_take_entry, (char* buffer, int size), {
  stringToUTF8(Module.clbGate.take(), buffer, size);
});
EM_JS(void, clb_page_answer, (double id, int ok, const char* text), {
  Module.clbGate.settle(id, ok !== 0, UTF8ToString(text));
});
EM_JS(void, clb_page_raise, (const char* event), {
  Module.clbGate.raise(UTF8ToString(event));
});
EM_JS(int, clb_page_window_rect, (int control, int* rect), {
  const place = Module.clbGate.windowRect(control);
  if (!place) return 0;
  for (let i = 0; i < 4; ++i) HEAP32[(rect >> 2) + i] = place[i];
  return 1;
});
EM_JS(double, clb_page_seconds_since_midnight, (), {
  const now = Module.clbGate.now();
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  return (now - midnight.getTime()) / 1000;
});
// clang-format on

namespace clb::web {

std::optional<std::string> TakePageEntry() {
  const int length = clb_page_entry_length();
  if (length < 0) return std::nullopt;
  // Room for the terminating zero the page writes after the text.
  std::string entry(std::size_t(length) + 1, '\0');
  clb_page_take_entry(entry.data(), length + 1);
  entry.resize(std::size_t(length));
  return entry;
}

void AnswerPage(double id, bool ok, const std::string& text) {
  clb_page_answer(id, ok ? 1 : 0, text.c_str());
}

void RaiseOnPage(const std::string& event) {
  clb_page_raise(event.c_str());
}

bool PageWindowRect(Long control, WindowRect& rect) {
  int place[4] = {};
  if (clb_page_window_rect(int(control), place) == 0) return false;
  rect = WindowRect{place[0], place[1], place[2], place[3]};
  return true;
}

double PageSecondsSinceMidnight() {
  return clb_page_seconds_since_midnight();
}

void YieldToPage() {
  emscripten_sleep(0);
}

}  // namespace clb::web
