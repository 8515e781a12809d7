// Calls beyond the control's own interface, for C++ applications: UTF-8 texts, selecting a row
// from code and the selection-changed notice.
//
// Each is built from the control's own steps (AddItem, List, the scroll steps of MoveUp and
// MoveDown, the selection painter), so an extension never draws, scrolls or stores differently
// from the call it stands beside. Ill-formed UTF-8 is the host's run-time error 5, like every
// other failure of the control a numbered error, so the one handler an application has for them
// covers it too.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "clb/control/CustomListBox.h"
#include "clb/control/selection_watch.h"
#include "clb/core/errors.h"
#include "clb/core/text_encoding.h"

namespace clb {

void CustomListBox::AddItem(std::string_view NewItem, Integer PictureIndex) {
  const SelectionWatch watch(*this);
  const std::optional<std::u16string> text = Utf16FromUtf8(NewItem);
  if (!text) {
    throw RuntimeError(kInvalidProcedureCall, StandardMessage(kInvalidProcedureCall) +
                                                  ": the item text is not well-formed UTF-8");
  }
  AddItem(*text, PictureIndex);
}

std::string CustomListBox::ListUtf8(Integer index) const {
  const std::optional<std::string> text = Utf8FromUtf16(List(index));
  if (!text) {
    throw RuntimeError(kInvalidProcedureCall,
                       StandardMessage(kInvalidProcedureCall) +
                           ": the item holds an unpaired surrogate, which UTF-8 cannot carry");
  }
  return *text;
}

void CustomListBox::SetListindex(Integer index) {
  const SelectionWatch watch(*this);
  if (index == -1) {
    // No row keeps the box: a redraw paints none, and the list stays where it is.
    state_.CurIndex = -1;
    if (state_.ShownIndex != -1) Redraw();
    return;
  }
  if (index < 0 || index > state_.LastItem) RaiseSubscriptOutOfRange();

  state_.CurIndex = index;
  if (!ScrollUpToSelection()) ScrollDownToSelection();
  UpdateSelection();
}

Subscription CustomListBox::OnSelectionChanged(
    std::function<void(Integer old_index, Integer new_index)> subscriber) {
  if (!subscriber) throw std::invalid_argument("a subscriber needs a function to call");
  // Each subscriber keeps the index it was last told, starting from the one there is now.
  return selection_watchers_.Add(
      [this, told = state_.CurIndex, subscriber = std::move(subscriber)]() mutable {
        const Integer now = state_.CurIndex;
        if (now == told) return;
        subscriber(std::exchange(told, now), now);
      });
}

void CustomListBox::NotifySelection() {
  selection_watchers_.Call();
}

}  // namespace clb
