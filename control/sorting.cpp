// SortTheList: the items ascending by lower-cased text, in exactly the order that the control's
// exchange sort gives, also among texts that are equal once lower-cased.
//
// No value moves: the order is laid over the item texts and picture indices as one arrangement
// (a permutation view, see shared_array.h). It comes one of two ways, both held by the tests to
// the procedure itself (exchange_sort.h):
//  - when the only change since the last sort is one item appended, as in a sorted list filled
//    one item at a time, the last sort's grouped order takes that item (grouped_order.h);
//  - otherwise the whole list's order is worked out afresh (exchange_order.h) and kept as a
//    grouped order for the next time.
// The state records which order the last sort laid, so that the first way is taken only while
// both arrays still show it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/control/exchange_order.h"
#include "clb/control/grouped_order.h"
#include "clb/control/lower_case.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

// The last sort's order, when it is still laid over both arrays and the item at `last` is the
// only one added since; null otherwise.
std::shared_ptr<const GroupedOrder> OrderBeforeLast(const ControlState& state, Long last) {
  auto order = state.SortOrder.lock();
  if (!order || state.Items.Arranged() != order.get()) return nullptr;
  if (state.ItemImages.Arranged() != order.get()) return nullptr;
  const auto count = std::size_t(last) + 1;
  if (state.Items.Size() != count || state.ItemImages.Size() != count) return nullptr;
  return order->Count() + 1 == count ? order : nullptr;
}

// The order of the whole list, from the texts as the arrays show them now.
std::shared_ptr<const GroupedOrder> OrderOfWholeList(ControlState& state, Long last) {
  const auto count = std::size_t(last) + 1;
  // Both arrays must show their slots in the same order for one arrangement to serve both.
  if (state.Items.Arranged() != state.ItemImages.Arranged()) {
    state.Items.Materialize();
    state.ItemImages.Materialize();
  }
  // Work out where the exchange sort takes each position.
  std::vector<std::u16string> keys(count);
  for (std::size_t p = 0; p < count; ++p) keys[p] = LowerCase(state.Items.At(Long(p)));
  const std::vector<std::uint32_t> order = ExchangeOrder(keys);

  // Turn it into slots, through the arrangement the arrays show now.
  const Arrangement* shown = state.Items.Arranged();
  std::vector<std::u16string> sorted_keys(count);
  std::vector<std::uint32_t> slots(count);
  for (std::size_t p = 0; p < count; ++p) {
    sorted_keys[p] = std::move(keys[order[p]]);
    slots[p] =
        shown && order[p] < shown->Count() ? std::uint32_t(shown->SlotAt(order[p])) : order[p];
  }
  return GroupedOrder::FromOrdered(sorted_keys, slots);
}

// Lays the order over both arrays and records it as the last sort's.
void Lay(ControlState& state, const std::shared_ptr<const GroupedOrder>& order) {
  state.Items.Arrange(order);
  state.ItemImages.Arrange(order);
  state.SortOrder = order;
}

}  // namespace

void CustomListBox::SortTheList() {
  const SelectionWatch watch(*this);
  const Long last = state_.LastItem;
  if (last >= 0) {
    // Place only the item appended since the last sort, or else order the whole list.
    if (const auto before = OrderBeforeLast(state_, last)) {
      Lay(state_, before->WithAppended(LowerCase(state_.Items.At(last)), std::uint32_t(last)));
    } else {
      Lay(state_, OrderOfWholeList(state_, last));
    }
  }
  Redraw();
}

}  // namespace clb
