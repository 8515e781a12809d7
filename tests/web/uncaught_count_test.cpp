// The count of exceptions thrown and not yet caught, as the module reads it, against the count
// the exception runtime keeps in JavaScript: the control's guard asks it at the start and the end
// of every public call, and calls the selection's subscribers unguarded when it has not changed,
// so a count left at 0 while an exception passes would let a subscriber's error escape from a
// destructor during unwinding, which ends the program.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace clb::web_test {
namespace {

// The count as the exception runtime keeps it in JavaScript.
int RuntimeCount() {
  return EM_ASM_INT({ return uncaughtExceptionCount; });
}

// What its destructor sees: the count as the module reads it, and the runtime's own.
struct Seen {
  int module = -1;
  int runtime = -1;
};
struct CountAtExit {
  Seen& seen;
  ~CountAtExit() { seen = {std::uncaught_exceptions(), RuntimeCount()}; }
};

// Writes down the count while an exception of its own passes through it, inside a destructor
// that runs while another passes.
struct ThrowsInsideItsExit {
  Seen& seen;
  ~ThrowsInsideItsExit() {
    try {
      const CountAtExit inner{seen};
      throw std::runtime_error("inner");
    } catch (const std::runtime_error&) {
    }
  }
};

struct Case {
  std::string name;
  std::function<void(Seen& seen)> fails;  // throws, with something that writes down the count
  std::optional<int> expected;            // the count C++ gives, where the runtime gives it too
};

TEST(UncaughtCount, IsWhatADestructorSeesWhileEachKindOfThrowPasses) {
  const std::vector<Case> cases = {
      {"a throw",
       [](Seen& seen) {
         const CountAtExit at_exit{seen};
         throw std::runtime_error("thrown");
       },
       1},
      {"a rethrow from a catch",
       [](Seen& seen) {
         try {
           throw 1;
         } catch (int) {
           const CountAtExit at_exit{seen};
           throw;
         }
       },
       1},
      {"an exception held and thrown again",
       [](Seen& seen) {
         std::exception_ptr held;
         try {
           throw 2;
         } catch (...) {
           held = std::current_exception();
         }
         const CountAtExit at_exit{seen};
         std::rethrow_exception(held);
       },
       std::nullopt},  // the runtime counts this one as caught
      {"a throw inside a destructor that runs while another passes",
       [](Seen& seen) {
         const ThrowsInsideItsExit at_exit{seen};
         throw 3;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    try {
      c.fails(seen);
      ADD_FAILURE() << "nothing was thrown";
    } catch (...) {
      EXPECT_EQ(std::uncaught_exceptions(), RuntimeCount()) << "inside the catch";
    }
    EXPECT_EQ(seen.module, seen.runtime);
    if (c.expected) {
      EXPECT_EQ(seen.module, *c.expected);
    }
    EXPECT_EQ(std::uncaught_exceptions(), 0) << "after the catch";
  }
}

TEST(UncaughtCount, IsZeroWhenNothingIsThrown) {
  Seen seen;
  { const CountAtExit at_exit{seen}; }
  EXPECT_EQ(seen.module, 0);
}

}  // namespace
}  // namespace clb::web_test
