// SortTheList: the items ascending by lower-cased text, in exactly the order that the control's
// exchange sort gives, also among texts that are equal once lower-cased.
//
// No value moves: the order is laid over the item texts and picture indices as one arrangement
// (a permutation view, see shared_array.h). It comes one of two ways, both held by the tests to
// the procedure itself (exchange_sort.h):
//  - when the only change since the last sort is one item appended, as in a sorted list filled
//    one item at a time, the last sort's grouped order takes that item (grouped_order.h);
//  - otherwise the whole list's order is worked out afresh (exchange_order.h) and laid as a plain
//    list of slots, one number per item. Its lower-cased texts lie in one buffer for the time of
//    the sort, so a sort's temporary memory is a few numbers per item and one copy of the texts.
//    Only when an item is then appended to the sorted list is that order turned into a grouped
//    one, which keeps a copy of every distinct text: a list that is sorted once costs no more.
// The state records which order the last sort laid, so that the first way is taken only while
// both arrays still show it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/control/exchange_order.h"
#include "clb/control/grouped_order.h"
#include "clb/control/lower_case.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

// A whole list's order as the slot that each position shows.
class ListedOrder final : public Arrangement {
 public:
  explicit ListedOrder(std::vector<std::uint32_t> slots) : slots_(std::move(slots)) {}
  std::size_t Count() const override { return slots_.size(); }
  std::size_t SlotAt(std::size_t position) const override { return slots_[position]; }

 private:
  std::vector<std::uint32_t> slots_;
};

// The first `count` texts as the arrays show them, lower-cased, in one buffer that the keys view.
// Made in place and never moved: a short buffer lies within the string, where a move would leave
// the views behind.
class LoweredTexts {
 public:
  LoweredTexts(const SharedArray<std::u16string>& items, std::size_t count) : keys_(count) {
    // A position past the storage is error 9, as reading it would be; the others are read from
    // one snapshot, without a bounds test each.
    if (count > items.Size()) items.At(Long(count - 1));
    const auto shown = items.Snap();
    std::vector<std::size_t> ends(count);
    for (std::size_t p = 0; p < count; ++p) {
      for (const char16_t unit : shown[p]) units_.push_back(LowerCaseUnit(unit));
      ends[p] = units_.size();
    }
    // The views, once the buffer no longer moves.
    const std::u16string_view all(units_);
    for (std::size_t p = 0, begin = 0; p < count; begin = ends[p++]) {
      keys_[p] = all.substr(begin, ends[p] - begin);
    }
  }
  LoweredTexts(const LoweredTexts&) = delete;
  LoweredTexts& operator=(const LoweredTexts&) = delete;

  const std::vector<std::u16string_view>& Keys() const { return keys_; }

 private:
  std::u16string units_;
  std::vector<std::u16string_view> keys_;
};

// The last sort's order as a grouped order, when it is still laid over both arrays and the item
// at `last` is the only one added since; null otherwise. A whole list's order is grouped here,
// from the texts that the arrays show in it.
std::shared_ptr<const GroupedOrder> OrderBeforeLast(const ControlState& state, Long last) {
  auto order = state.SortOrder.lock();
  if (!order || state.Items.Arranged() != order.get()) return nullptr;
  if (state.ItemImages.Arranged() != order.get()) return nullptr;
  const auto count = std::size_t(last) + 1;
  if (state.Items.Size() != count || state.ItemImages.Size() != count) return nullptr;
  if (order->Count() + 1 != count) return nullptr;
  if (auto grouped = std::dynamic_pointer_cast<const GroupedOrder>(order)) return grouped;
  std::vector<std::u16string> keys(order->Count());
  std::vector<std::uint32_t> slots(order->Count());
  for (std::size_t p = 0; p < order->Count(); ++p) {
    keys[p] = LowerCase(state.Items.At(Long(p)));
    slots[p] = std::uint32_t(order->SlotAt(p));
  }
  return GroupedOrder::FromOrdered(keys, slots);
}

// The order of the whole list, from the texts as the arrays show them now.
std::shared_ptr<const Arrangement> OrderOfWholeList(ControlState& state, Long last) {
  const auto count = std::size_t(last) + 1;
  // Both arrays must show their slots in the same order for one arrangement to serve both.
  if (state.Items.Arranged() != state.ItemImages.Arranged()) {
    state.Items.Materialize();
    state.ItemImages.Materialize();
  }
  // Work out where the exchange sort takes each position.
  const LoweredTexts lowered(state.Items, count);
  std::vector<std::uint32_t> order = ExchangeOrder(lowered.Keys());

  // Turn it into slots, through the arrangement the arrays show now.
  if (const Arrangement* shown = state.Items.Arranged()) {
    for (auto& at : order) at = at < shown->Count() ? std::uint32_t(shown->SlotAt(at)) : at;
  }
  return std::make_shared<const ListedOrder>(std::move(order));
}

// Lays the order over both arrays and records it as the last sort's.
void Lay(ControlState& state, const std::shared_ptr<const Arrangement>& order) {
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
