// Appending one item to a sorted list and sorting again, in a few groups' worth of work.
//
// Appending to a list that is in order is the usual case (a sorted list filled one item at a
// time), and there the whole exchange sort comes down to rotations of the runs of equal texts,
// each rotation moving a run's first member to its end:
//  - the new text goes to the end of its equal texts;
//  - the groups below it rotate once;
//  - its own group rotates once before taking it, unless it is the greatest, which does not;
//  - the groups above it rotate twice, the greatest only once;
//  - a text greater than all others starts a group of its own at the end, and every other group
//    rotates once.
// So every group below the greatest rotates once whatever the text (one increment of the global
// lazy tag), the greatest once unless it takes the text, and the groups above the new text once
// more (one increment per later block, and per later group within the text's own block). Only
// the group that takes the text has its members rotated for real, and only when it has a pending
// rotation or another version has appended to its members.
#include "clb/control/grouped_order.h"

#include <algorithm>

namespace clb {
namespace {

// Groups per block before a block is split; a block is copied whenever one of its groups changes.
constexpr std::size_t kBlockGroups = 64;

// A rotation count reduced to 0 to size - 1; counts may be negative.
std::size_t Within(std::int64_t rotations, std::size_t size) {
  const auto s = std::int64_t(size);
  return std::size_t(((rotations % s) + s) % s);
}

}  // namespace

std::shared_ptr<const GroupedOrder> GroupedOrder::FromOrdered(
    const std::vector<std::u16string>& keys, const std::vector<std::uint32_t>& slots) {
  auto order = std::make_shared<GroupedOrder>();
  // Cut the ordered list into groups of equal keys; the last one is the greatest.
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
  // Lay the others in full blocks.
  for (std::size_t first = 0; first < below.size(); first += kBlockGroups) {
    const std::size_t last = std::min(below.size(), first + kBlockGroups);
    std::vector<Group> run(below.begin() + first, below.begin() + last);
    order->blocks_.push_back(BlockEntry{MakeBlock(std::move(run)), 0, 0});
  }
  order->UpdateEnds(0);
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
  const std::uint32_t below = CountBelowGreatest();
  if (position >= below) return MemberAt(greatest_, position - below, greatest_.rotation);
  // Find the block, then the group within it, by the prefix sums of their sizes.
  const auto entry =
      std::upper_bound(blocks_.begin(), blocks_.end(), position,
                       [](std::size_t p, const BlockEntry& e) { return p < std::size_t(e.end); });
  const std::size_t in_block = position - (entry == blocks_.begin() ? 0 : (entry - 1)->end);
  const Block& block = *entry->block;
  const auto g = std::size_t(std::upper_bound(block.ends.begin(), block.ends.end(), in_block) -
                             block.ends.begin());
  const std::size_t in_group = in_block - (g == 0 ? 0 : block.ends[g - 1]);
  const Group& group = block.groups[g];
  return MemberAt(group, in_group, all_rotation_ + entry->lazy_rotation + group.rotation);
}

std::size_t GroupedOrder::GroupCount() const {
  std::size_t groups = greatest_.size == 0 ? 0 : 1;
  for (const BlockEntry& entry : blocks_) groups += entry.block->groups.size();
  return groups;
}

GroupedOrder::Group GroupedOrder::NewGroup(const std::u16string& key, std::uint32_t slot) {
  return Group{Local<Members>::Make(Members{key, {slot}}), 1, 0};
}

// The group with `rotations` applied to its members, then given `slot` at its end; its rotation
// is left to the caller.
GroupedOrder::Group GroupedOrder::RotatedWith(const Group& group, std::int64_t rotations,
                                              std::uint32_t slot) {
  const std::size_t shift = Within(rotations, group.size);
  // Nothing to rotate and no later version appended here: the members are appended to in place,
  // which earlier versions, reading only their own `size`, never see.
  if (shift == 0 && group.members->slots.size() == group.size) {
    group.members->slots.push_back(slot);
    return Group{group.members, group.size + 1, 0};
  }
  auto members = Local<Members>::Make();
  members->key = group.Key();
  members->slots.reserve(group.size + 1);
  for (std::size_t k = 0; k < group.size; ++k) {
    members->slots.push_back(group.members->slots[(k + shift) % group.size]);
  }
  members->slots.push_back(slot);
  return Group{std::move(members), group.size + 1, 0};
}

std::uint32_t GroupedOrder::MemberAt(const Group& group, std::size_t k, std::int64_t rotations) {
  return group.members->slots[(k + Within(rotations, group.size)) % group.size];
}

GroupedOrder::Local<const GroupedOrder::Block> GroupedOrder::MakeBlock(std::vector<Group> groups) {
  auto block = Local<Block>::Make();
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
  // Every group below the greatest rotates once, whatever the new text.
  ++all_rotation_;
  const int against_greatest = key.compare(greatest_.Key());
  if (against_greatest > 0) {
    // A new greatest text: the old greatest rotates once too and joins the others.
    Group old = greatest_;
    old.rotation += 1;
    PushBelowGreatest(std::move(old));
    greatest_ = NewGroup(key, slot);
  } else if (against_greatest == 0) {
    // The greatest group takes the new text without rotating.
    greatest_ = RotatedWith(greatest_, greatest_.rotation, slot);
  } else {
    greatest_.rotation += 1;
    InsertBelowGreatest(key, slot);
  }
}

// Puts a group after all others below the greatest; its rotation arrives as its whole count.
void GroupedOrder::PushBelowGreatest(Group group) {
  if (blocks_.empty() || blocks_.back().block->groups.size() >= kBlockGroups) {
    blocks_.push_back(BlockEntry{Local<const Block>::Make(), 0, CountBelowGreatest()});
  }
  BlockEntry& entry = blocks_.back();
  group.rotation -= all_rotation_ + entry.lazy_rotation;
  std::vector<Group> groups = entry.block->groups;
  groups.push_back(std::move(group));
  entry.block = MakeBlock(std::move(groups));
  UpdateEnds(blocks_.size() - 1);
}

// A text below the greatest: its own group rotates once (counted in all_rotation_) and takes it,
// or it starts a group; every group above it but the greatest rotates once more.
void GroupedOrder::InsertBelowGreatest(const std::u16string& key, std::uint32_t slot) {
  if (blocks_.empty()) {
    PushBelowGreatest(NewGroup(key, slot));
    return;
  }
  // Find the first block that reaches the key; a key above every block goes to the end of the
  // last.
  auto found = std::lower_bound(blocks_.begin(), blocks_.end(), key,
                                [](const BlockEntry& e, const std::u16string& k) {
                                  return e.block->groups.back().Key() < k;
                                });
  if (found == blocks_.end()) --found;
  const auto b = std::size_t(found - blocks_.begin());
  const std::int64_t given = all_rotation_ + blocks_[b].lazy_rotation;

  // Copy the block, and have the key's group take the text or a new group start there.
  std::vector<Group> groups = blocks_[b].block->groups;
  auto g = std::size_t(std::lower_bound(groups.begin(), groups.end(), key,
                                        [](const Group& group, const std::u16string& k) {
                                          return group.Key() < k;
                                        }) -
                       groups.begin());
  if (g < groups.size() && groups[g].Key() == key) {
    groups[g] = RotatedWith(groups[g], given + groups[g].rotation, slot);
  } else {
    groups.insert(groups.begin() + std::ptrdiff_t(g), NewGroup(key, slot));
  }
  groups[g].rotation = -given;
  // Rotate once more every group above it: in this block one by one, in later blocks by tag.
  for (std::size_t above = g + 1; above < groups.size(); ++above) groups[above].rotation += 1;
  for (std::size_t later = b + 1; later < blocks_.size(); ++later) {
    blocks_[later].lazy_rotation += 1;
  }

  // Split a block grown to twice its size.
  if (groups.size() > 2 * kBlockGroups) {
    std::vector<Group> upper(groups.begin() + std::ptrdiff_t(kBlockGroups), groups.end());
    groups.resize(kBlockGroups);
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(b + 1),
                   BlockEntry{MakeBlock(std::move(upper)), blocks_[b].lazy_rotation, 0});
  }
  blocks_[b].block = MakeBlock(std::move(groups));
  UpdateEnds(b);
}

// Brings the blocks' prefix sums up to date from block `from` on.
void GroupedOrder::UpdateEnds(std::size_t from) {
  std::uint32_t end = from == 0 ? 0 : blocks_[from - 1].end;
  for (std::size_t b = from; b < blocks_.size(); ++b) {
    blocks_[b].end = end += blocks_[b].block->ends.empty() ? 0 : blocks_[b].block->ends.back();
  }
}

}  // namespace clb
