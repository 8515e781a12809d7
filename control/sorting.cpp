// Sorting the items: ascending by lower-cased text, in exactly the order that the control's
// exchange procedure gives, also among texts that are equal once lower-cased.
//
// The procedure takes each position i in turn and, for every other position j, exchanges the
// items when the text at i is less than the text at j. Its n² comparisons are not needed to know
// where it leaves each item; it does two simple things:
//  - the first pass carries the greatest text to the front: the item at 0 is exchanged with the
//    first greater one after it, that one with the next greater one, and so on;
//  - every later pass finds the positions before i in order and inserts the item at i after the
//    texts equal to it, while every group of equal texts greater than it turns: its first member
//    moves to its end. The item then at i is the greatest text, so nothing after i moves.
// ExchangeOrder follows those two steps, keeping for each group the turns it owes and turning it
// only when it takes a new member or at the end.
//
// Adding one item to a list that is in order is the usual case (a sorted list filled one item at a
// time), and there the whole procedure comes down to: the new text goes to the end of its equal
// texts; groups below it turn once; its own group turns once before taking it, unless it is the
// greatest, which does not turn; groups above it turn twice, the greatest only once; a text
// greater than all others starts a group of its own at the end, and every other group turns once.
// GroupedOrder keeps the list as those groups with their owed turns, so that each addition costs a
// few groups' worth of work, and hands the result to the item arrays as an arrangement, moving no
// text. The tests hold both ways to the procedure itself (exchange_sort.h).
#include "control/sorting.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "control/CustomListBox.h"
#include "control/lower_case.h"

namespace clb {
namespace {

// Groups per block before a block is split; a block is copied whenever one of its groups changes.
constexpr std::size_t kBlockGroups = 64;

std::int64_t Mod(std::int64_t turns, std::size_t size) {
  const auto s = std::int64_t(size);
  return ((turns % s) + s) % s;
}

// Counts, per rank, the items inserted so far, and how many of them rank below a given rank.
class RankCounts {
 public:
  explicit RankCounts(std::size_t ranks) : tree_(ranks + 1, 0) {}
  void Add(std::size_t rank) {
    for (std::size_t i = rank + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  std::int64_t Below(std::size_t rank) const {
    std::int64_t count = 0;
    for (std::size_t i = rank; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }

 private:
  std::vector<std::int64_t> tree_;
};

// The rank of each key among the distinct keys, ascending from 0, and the number of ranks.
std::pair<std::vector<std::uint32_t>, std::size_t> Ranks(const std::vector<std::u16string>& keys) {
  std::vector<std::uint32_t> by_key(keys.size());
  std::iota(by_key.begin(), by_key.end(), 0u);
  std::sort(by_key.begin(), by_key.end(),
            [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> rank(keys.size());
  std::size_t ranks = 0;
  for (std::size_t k = 0; k < by_key.size(); ++k) {
    if (k > 0 && keys[by_key[k - 1]] < keys[by_key[k]]) ++ranks;
    rank[by_key[k]] = std::uint32_t(ranks);
  }
  return {rank, keys.empty() ? 0 : ranks + 1};
}

// Equal texts in their current order, and the count of smaller insertions they have turned for.
struct EqualTexts {
  std::deque<std::uint32_t> members;
  std::int64_t turned_for = 0;
};

// Moves the first member to the end, `turns` times.
void Turn(std::deque<std::uint32_t>& members, std::int64_t turns) {
  if (members.size() < 2) return;
  const auto t = std::size_t(Mod(turns, members.size()));
  if (t <= members.size() / 2) {
    for (std::size_t k = 0; k < t; ++k) {
      members.push_back(members.front());
      members.pop_front();
    }
  } else {
    for (std::size_t k = t; k < members.size(); ++k) {
      members.push_front(members.back());
      members.pop_back();
    }
  }
}

// The first pass: the item at 0 is exchanged with every greater one after it, in turn.
void FirstPass(const std::vector<std::u16string>& keys, std::vector<std::uint32_t>& at) {
  for (std::size_t j = 1; j < at.size(); ++j) {
    if (keys[at[0]] < keys[at[j]]) std::swap(at[0], at[j]);
  }
}

// Every later pass: the item at i goes after the equal texts before it, and each group of greater
// texts before it turns once.
void LaterPasses(const std::vector<std::u16string>& keys, std::vector<std::uint32_t>& at) {
  const auto [rank, ranks] = Ranks(keys);
  std::vector<EqualTexts> groups(ranks);
  RankCounts inserted(ranks);
  groups[rank[at[0]]].members.push_back(at[0]);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const std::uint32_t r = rank[at[i]];
    EqualTexts& own = groups[r];
    const std::int64_t smaller = inserted.Below(r);
    Turn(own.members, smaller - own.turned_for);
    own.members.push_back(at[i]);
    own.turned_for = smaller;
    inserted.Add(r);
  }
  std::size_t p = 0;
  for (std::size_t r = 0; r < ranks; ++r) {
    Turn(groups[r].members, inserted.Below(r) - groups[r].turned_for);
    for (std::uint32_t item : groups[r].members) at[p++] = item;
  }
}

}  // namespace

std::vector<std::uint32_t> ExchangeOrder(const std::vector<std::u16string>& keys) {
  std::vector<std::uint32_t> at(keys.size());
  std::iota(at.begin(), at.end(), 0u);
  if (at.size() < 2) return at;
  FirstPass(keys, at);
  LaterPasses(keys, at);
  return at;
}

// ---- GroupedOrder ----

std::shared_ptr<const GroupedOrder> GroupedOrder::FromOrdered(
    const std::vector<std::u16string>& keys, const std::vector<std::uint32_t>& slots) {
  auto order = std::make_shared<GroupedOrder>();
  std::vector<Group> below;
  for (std::size_t p = 0; p < keys.size(); ++p) {
    if (p == 0 || keys[p] != keys[p - 1]) {
      if (p > 0) below.push_back(std::move(order->greatest_));
      order->greatest_ = NewGroup(keys[p], slots[p]);
    } else {
      order->greatest_.members->slots.push_back(slots[p]);
      ++order->greatest_.size;
    }
  }
  for (std::size_t first = 0; first < below.size(); first += kBlockGroups) {
    const std::size_t last = std::min(below.size(), first + kBlockGroups);
    std::vector<Group> run(below.begin() + first, below.begin() + last);
    order->blocks_.push_back(BlockEntry{MakeBlock(std::move(run)), 0, 0});
  }
  order->Recount(0);
  order->count_ = std::uint32_t(keys.size());
  return order;
}

std::shared_ptr<const GroupedOrder> GroupedOrder::WithAppended(const std::u16string& key,
                                                               std::uint32_t slot) const {
  auto next = std::make_shared<GroupedOrder>(*this);
  next->Append(key, slot);
  return next;
}

std::size_t GroupedOrder::SlotAt(std::size_t position) const {
  const std::uint32_t below = BelowGreatest();
  if (position >= below) return Member(greatest_, position - below, greatest_.offset);
  const auto entry =
      std::upper_bound(blocks_.begin(), blocks_.end(), position,
                       [](std::size_t p, const BlockEntry& e) { return p < std::size_t(e.end); });
  const std::size_t in_block = position - (entry == blocks_.begin() ? 0 : (entry - 1)->end);
  const Block& block = *entry->block;
  const auto g = std::size_t(std::upper_bound(block.ends.begin(), block.ends.end(), in_block) -
                             block.ends.begin());
  const std::size_t in_group = in_block - (g == 0 ? 0 : block.ends[g - 1]);
  return Member(block.groups[g], in_group, turns_ + entry->tag + block.groups[g].offset);
}

std::size_t GroupedOrder::GroupCount() const {
  std::size_t groups = greatest_.size == 0 ? 0 : 1;
  for (const BlockEntry& entry : blocks_) groups += entry.block->groups.size();
  return groups;
}

GroupedOrder::Group GroupedOrder::NewGroup(const std::u16string& key, std::uint32_t slot) {
  return Group{std::make_shared<Members>(Members{key, {slot}}), 1, 0};
}

// The group turned `owed` times, then given `slot` at its end; its offset is left to the caller.
GroupedOrder::Group GroupedOrder::Settled(const Group& group, std::int64_t owed,
                                          std::uint32_t slot) {
  const auto turns = std::size_t(Mod(owed, group.size));
  // Nothing to turn and no later version appended here: the members are appended to in place,
  // which earlier versions, reading only their own `size`, never see.
  if (turns == 0 && group.members->slots.size() == group.size) {
    group.members->slots.push_back(slot);
    return Group{group.members, group.size + 1, 0};
  }
  auto members = std::make_shared<Members>();
  members->key = group.Key();
  members->slots.reserve(group.size + 1);
  for (std::size_t k = 0; k < group.size; ++k) {
    members->slots.push_back(group.members->slots[(k + turns) % group.size]);
  }
  members->slots.push_back(slot);
  return Group{std::move(members), group.size + 1, 0};
}

std::uint32_t GroupedOrder::Member(const Group& group, std::size_t k, std::int64_t owed) {
  return group.members->slots[(k + std::size_t(Mod(owed, group.size))) % group.size];
}

std::shared_ptr<const GroupedOrder::Block> GroupedOrder::MakeBlock(std::vector<Group> groups) {
  auto block = std::make_shared<Block>();
  block->groups = std::move(groups);
  std::uint32_t end = 0;
  for (const Group& group : block->groups) block->ends.push_back(end += group.size);
  return block;
}

void GroupedOrder::Append(const std::u16string& key, std::uint32_t slot) {
  ++count_;
  if (greatest_.size == 0) {
    greatest_ = NewGroup(key, slot);
    return;
  }
  // Every group below the greatest turns once, whatever the new text.
  ++turns_;
  const int against_greatest = key.compare(greatest_.Key());
  if (against_greatest > 0) {
    // A new greatest text: the old greatest turns once too and joins the others.
    Group old = greatest_;
    old.offset += 1;
    PushBelowGreatest(std::move(old));
    greatest_ = NewGroup(key, slot);
  } else if (against_greatest == 0) {
    // The greatest group takes the new text without turning.
    greatest_ = Settled(greatest_, greatest_.offset, slot);
  } else {
    greatest_.offset += 1;
    InsertBelowGreatest(key, slot);
  }
}

// Puts a group after all others below the greatest; its offset arrives as the turns it owes.
void GroupedOrder::PushBelowGreatest(Group group) {
  if (blocks_.empty() || blocks_.back().block->groups.size() >= kBlockGroups) {
    blocks_.push_back(BlockEntry{std::make_shared<const Block>(), 0, BelowGreatest()});
  }
  BlockEntry& entry = blocks_.back();
  group.offset -= turns_ + entry.tag;
  std::vector<Group> groups = entry.block->groups;
  groups.push_back(std::move(group));
  entry.block = MakeBlock(std::move(groups));
  Recount(blocks_.size() - 1);
}

// A text below the greatest: its own group turns once (counted in turns_) and takes it, or it
// starts a group; every group above it but the greatest turns once more.
void GroupedOrder::InsertBelowGreatest(const std::u16string& key, std::uint32_t slot) {
  if (blocks_.empty()) {
    PushBelowGreatest(NewGroup(key, slot));
    return;
  }
  // The first block that reaches the key; a key above every block goes to the end of the last.
  auto found = std::lower_bound(blocks_.begin(), blocks_.end(), key,
                                [](const BlockEntry& e, const std::u16string& k) {
                                  return e.block->groups.back().Key() < k;
                                });
  if (found == blocks_.end()) --found;
  const auto b = std::size_t(found - blocks_.begin());
  const std::int64_t given = turns_ + blocks_[b].tag;

  std::vector<Group> groups = blocks_[b].block->groups;
  auto g = std::size_t(std::lower_bound(groups.begin(), groups.end(), key,
                                        [](const Group& group, const std::u16string& k) {
                                          return group.Key() < k;
                                        }) -
                       groups.begin());
  if (g < groups.size() && groups[g].Key() == key) {
    groups[g] = Settled(groups[g], given + groups[g].offset, slot);
  } else {
    groups.insert(groups.begin() + std::ptrdiff_t(g), NewGroup(key, slot));
  }
  groups[g].offset = -given;
  for (std::size_t above = g + 1; above < groups.size(); ++above) groups[above].offset += 1;
  for (std::size_t later = b + 1; later < blocks_.size(); ++later) blocks_[later].tag += 1;

  if (groups.size() > 2 * kBlockGroups) {
    std::vector<Group> upper(groups.begin() + std::ptrdiff_t(kBlockGroups), groups.end());
    groups.resize(kBlockGroups);
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(b + 1),
                   BlockEntry{MakeBlock(std::move(upper)), blocks_[b].tag, 0});
  }
  blocks_[b].block = MakeBlock(std::move(groups));
  Recount(b);
}

void GroupedOrder::Recount(std::size_t from) {
  std::uint32_t end = from == 0 ? 0 : blocks_[from - 1].end;
  for (std::size_t b = from; b < blocks_.size(); ++b) {
    blocks_[b].end = end += blocks_[b].block->ends.empty() ? 0 : blocks_[b].block->ends.back();
  }
}

}  // namespace clb

// ---- SortTheList ----

namespace clb {
namespace {

// The grouped order of every item but the last, when the last is the only one added since the
// list was last sorted and nothing else has changed since: then only the last needs placing.
const GroupedOrder* OrderBeforeLast(const ControlState& state, std::size_t count) {
  const auto* grouped = dynamic_cast<const GroupedOrder*>(state.Items.Arranged());
  if (!grouped || state.ItemImages.Arranged() != grouped) return nullptr;
  if (state.Items.Size() != count || state.ItemImages.Size() != count) return nullptr;
  return grouped->Count() + 1 == count ? grouped : nullptr;
}

// Puts the items, texts and image indices together, in the order of the exchange procedure.
void ArrangeInExchangeOrder(ControlState& state) {
  const Long n = state.LastItem;
  if (n < 0) return;
  const auto count = std::size_t(n) + 1;

  if (const GroupedOrder* before = OrderBeforeLast(state, count)) {
    const auto next = before->WithAppended(LowerCase(state.Items.At(n)), std::uint32_t(n));
    state.Items.Arrange(next);
    state.ItemImages.Arrange(next);
    return;
  }

  // Both arrays must show their slots in the same order for one arrangement to serve both.
  if (state.Items.Arranged() != state.ItemImages.Arranged()) {
    state.Items.Settle();
    state.ItemImages.Settle();
  }
  std::vector<std::u16string> keys(count);
  for (std::size_t p = 0; p < count; ++p) keys[p] = LowerCase(state.Items.At(Long(p)));
  const std::vector<std::uint32_t> order = ExchangeOrder(keys);

  const Arrangement* shown = state.Items.Arranged();
  std::vector<std::u16string> sorted_keys(count);
  std::vector<std::uint32_t> slots(count);
  for (std::size_t p = 0; p < count; ++p) {
    sorted_keys[p] = std::move(keys[order[p]]);
    slots[p] =
        shown && order[p] < shown->Count() ? std::uint32_t(shown->SlotAt(order[p])) : order[p];
  }
  const auto grouped = GroupedOrder::FromOrdered(sorted_keys, slots);
  state.Items.Arrange(grouped);
  state.ItemImages.Arrange(grouped);
}

}  // namespace

void CustomListBox::SortTheList() {
  ArrangeInExchangeOrder(state_);
  Redraw();
}

}  // namespace clb
