// The changed run is found from both ends: the texts before it and after it are the same as last
// seen. So an item object a reader holds keeps standing for its own item however the indices
// move, whether one item was added, one removed, or the list cleared.
#include "clb/hosts/desktop/item_changes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace clb::desktop {
namespace {

using Snapshot = SharedArray<std::u16string>::Snapshot;

// How many items at the start, and how many at the end, are the same in both lists.
std::pair<std::size_t, std::size_t> SameEnds(const Snapshot& before, std::size_t before_count,
                                             const Snapshot& now, std::size_t now_count) {
  const std::size_t both = std::min(before_count, now_count);
  std::size_t start = 0;
  // Unsorted slots shared with the earlier list are the same without a look at their texts.
  if (!before.Arranged() && !now.Arranged()) start = std::min(both, now.SameSlots(before));
  while (start < both && now[start] == before[start]) ++start;
  std::size_t end = 0;
  while (end < both - start && now[now_count - 1 - end] == before[before_count - 1 - end]) ++end;
  return {start, end};
}

std::size_t CountOf(Integer count) {
  return std::size_t(std::max<Integer>(count, 0));
}

}  // namespace

void SeenItems::Look(const CustomListBox& control) {
  seen_ = control.State().Items.Snap();
  seen_count_ = control.LCount();
}

// Whether the list holds what it held when last seen, by a look that costs nothing per item: an
// unsorted list whose slots are all still shared with it. A sorted list (its order laid over its
// slots) is taken as it was while it has as many items.
bool SeenItems::Unchanged(const Snapshot& now) const {
  if (now.Arranged() || seen_.Arranged()) return true;
  return now.SameSlots(seen_) >= CountOf(seen_count_);
}

std::optional<ItemChange> SeenItems::LookAgain(const CustomListBox& control) {
  const Integer count = control.LCount();
  Snapshot now = control.State().Items.Snap();
  if (count == seen_count_ && Unchanged(now)) return std::nullopt;
  const std::size_t before_count = CountOf(seen_count_);
  const std::size_t now_count = CountOf(count);
  const auto [start, end] = SameEnds(seen_, before_count, now, now_count);
  seen_ = std::move(now);
  seen_count_ = count;
  return ItemChange{Integer(start), Integer(before_count - end), Integer(now_count - end)};
}

}  // namespace clb::desktop
