// Which items came and went since a screen reader last looked at the list, so that a desktop
// host's accessibility can tell it one notice per item without keeping a copy of the texts. The
// control sends no notice for added or removed items; a host looks after each piece of input and
// each shown change.
#pragma once

#include <optional>
#include <string>

#include "clb/control/CustomListBox.h"

namespace clb::desktop {

// One run of the list changed: the items from `first` below `removed_end` of the list as last
// seen are gone, and those from `first` below `added_end` of the list now came in their place.
// The items before and after the run are the same as before.
struct ItemChange {
  Integer first = 0;
  Integer removed_end = 0;
  Integer added_end = 0;
  bool operator==(const ItemChange&) const = default;
};

// The item texts as last seen, shared with the list, so that a look costs nothing per item while
// the list is unchanged.
class SeenItems {
 public:
  // Takes the list as it is now as seen.
  void Look(const CustomListBox& control);
  // What changed since the last look, if anything; the list as it is now is then seen.
  std::optional<ItemChange> LookAgain(const CustomListBox& control);

 private:
  bool Unchanged(const SharedArray<std::u16string>::Snapshot& now) const;

  SharedArray<std::u16string>::Snapshot seen_;
  Integer seen_count_ = 0;
};

}  // namespace clb::desktop
