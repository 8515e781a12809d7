// Raised by members whose subsystem has not been written yet, so that hosts can say so plainly
// instead of failing in some other way. Goes away once every member is built.
#pragma once

#include <stdexcept>

namespace clb {

struct NotBuiltYet : std::logic_error {
  NotBuiltYet() : std::logic_error("not built yet") {}
};

}  // namespace clb
