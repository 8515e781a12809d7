// The guard that every public call and input handler of the control opens first: when the call
// ends, at whatever depth (a handler's call inside a drag's wait ends before the drag does), the
// selection-changed subscribers compare Listindex with what they were last told.
//
// Looking at the end of every call rather than only of the outermost one tells a subscriber of a
// change as soon as the call that made it returns, while a drag may still wait for a long time,
// and each subscriber keeps its own last index, so a change is told once however the calls nest.
#pragma once

#include <exception>

#include "clb/control/CustomListBox.h"

namespace clb {

class CustomListBox::SelectionWatch {
 public:
  // The exceptions under way are counted only when there is a subscriber to tell: a list that
  // nobody watches pays for no count at either end of its calls.
  explicit SelectionWatch(CustomListBox& control)
      : control_(control),
        exceptions_(control.selection_watchers_.Empty() ? kNotCounted
                                                        : std::uncaught_exceptions()) {}
  SelectionWatch(const SelectionWatch&) = delete;
  SelectionWatch& operator=(const SelectionWatch&) = delete;

  // A subscriber's error goes to the caller; while the call itself is failing, its error is the
  // one that goes on and a subscriber's is dropped, as only one can. A subscriber that came during
  // the call finds it failing when any exception is under way.
  ~SelectionWatch() noexcept(false) {
    if (control_.selection_watchers_.Empty()) return;
    const int exceptions = std::uncaught_exceptions();
    const bool failing = exceptions_ == kNotCounted ? exceptions > 0 : exceptions != exceptions_;
    if (!failing) {
      control_.NotifySelection();
      return;
    }
    try {
      control_.NotifySelection();
    } catch (...) {
    }
  }

 private:
  static constexpr int kNotCounted = -1;
  CustomListBox& control_;
  int exceptions_;
};

}  // namespace clb
