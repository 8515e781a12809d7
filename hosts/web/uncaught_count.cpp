// The count of exceptions thrown and not yet caught, read inside the module. Where exceptions are
// caught in the page's JavaScript, the C++ runtime keeps that count in JavaScript, and
// std::uncaught_exceptions() goes out of the module for it: every public call of the control asks
// it twice (its guard, opened and closed), which on a list's fill is two round trips an addition.
// This definition takes the place of the runtime's: the count lives in the module's memory, and
// uncaught_count.js, linked with it, writes it there after each call of the exception runtime.
#include <emscripten.h>

namespace {

unsigned uncaught = 0;

// The page's script learns once, as the module starts, where the count lives.
[[maybe_unused]] const bool told = [] {
  EM_ASM({ Module['clbUncaughtAt'] = $0; }, &uncaught);
  return true;
}();

}  // namespace

extern "C" unsigned __cxa_uncaught_exceptions() noexcept {
  return uncaught;
}
