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
// more (one increment per later entry of each node on the path down to the text's leaf). Only
// the group that takes the text has its members rotated for real, and only when it has a pending
// rotation or another version has appended to its members.
#include "clb/control/grouped_order.h"

#include <algorithm>
#include <iterator>

#include "clb/control/lower_case.h"

namespace clb {
namespace {

// A node holds at most twice this many entries; a fuller one is split, the lower half keeping
// this many. Every append copies one node per level, so small nodes copy less, and a node of
// groups stays under 1 KB, which the allocator serves from its quick per-thread lists: with 32
// an append took a fifth more instructions, with 8 about as many as with 16 but more levels.
constexpr std::size_t kNodeEntries = 16;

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
      order->greatest_.members->slots.push_back(char32_t(slots[p]));
      ++order->greatest_.size;
    }
  }
  // Lay the others in full leaves, and those under full inner nodes, level by level up to one.
  std::vector<Local<const Node>> level;
  for (std::size_t first = 0; first < below.size(); first += kNodeEntries) {
    const std::size_t last = std::min(below.size(), first + kNodeEntries);
    level.push_back(MakeNode(std::vector<Group>(below.begin() + std::ptrdiff_t(first),
                                                below.begin() + std::ptrdiff_t(last))));
  }
  while (level.size() > 1) {
    std::vector<Local<const Node>> upper;
    for (std::size_t first = 0; first < level.size(); first += kNodeEntries) {
      std::vector<Child> children;
      for (std::size_t c = first; c < std::min(level.size(), first + kNodeEntries); ++c) {
        children.push_back(ChildOf(level[c], 0));
      }
      upper.push_back(MakeNode(std::move(children)));
    }
    level = std::move(upper);
  }
  if (!level.empty()) order->root_ = level.front();
  order->count_ = std::uint32_t(keys.size());
  return order;
}

std::shared_ptr<const GroupedOrder> GroupedOrder::WithAppended(std::u16string key,
                                                               std::uint32_t slot) const {
  auto next = std::make_shared<GroupedOrder>(*this);
  next->Append(std::move(key), slot);
  return next;
}

std::size_t GroupedOrder::SlotAt(std::size_t position) const {
  const std::uint32_t below = CountBelowGreatest();
  if (position >= below) return MemberAt(greatest_, position - below, greatest_.rotation);
  // Down from the top, into the entry that holds the position by the prefix sums of their sizes,
  // adding up the rotations on the way.
  const Node* node = &*root_;
  std::int64_t rotations = all_rotation_;
  while (!node->Leaf()) {
    const Child& child = node->children[EntryAt(node->children, position)];
    rotations += child.lazy_rotation;
    node = &*child.node;
  }
  const Group& group = node->groups[EntryAt(node->groups, position)];
  return MemberAt(group, position, rotations + group.rotation);
}

// The entry whose part of a node holds `position`, by the prefix sums of their sizes; the
// position becomes one within that entry.
template <typename Entry>
std::size_t GroupedOrder::EntryAt(const std::vector<Entry>& entries, std::size_t& position) {
  const auto e = std::size_t(
      std::upper_bound(entries.begin(), entries.end(), position,
                       [](std::size_t p, const Entry& entry) { return p < entry.end; }) -
      entries.begin());
  if (e > 0) position -= entries[e - 1].end;
  return e;
}

std::size_t GroupedOrder::GroupCount() const {
  std::size_t groups = greatest_.size == 0 ? 0 : 1;
  std::vector<const Node*> pending;
  if (root_) pending.push_back(&*root_);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    groups += node->groups.size();
    for (const Child& child : node->children) pending.push_back(&*child.node);
  }
  return groups;
}

GroupedOrder::Group GroupedOrder::NewGroup(std::u16string key, std::uint32_t slot) {
  return Group{Local<Members>::Make(Members{std::move(key), std::u32string(1, char32_t(slot))}), 1,
               0, 0};
}

// The group with `rotations` applied to its members, then given `slot` at its end; its rotation
// is left to the caller.
GroupedOrder::Group GroupedOrder::RotatedWith(const Group& group, std::int64_t rotations,
                                              std::uint32_t slot) {
  const std::size_t shift = Within(rotations, group.size);
  // Nothing to rotate and no later version appended here: the members are appended to in place,
  // which earlier versions, reading only their own `size`, never see.
  if (shift == 0 && group.members->slots.size() == group.size) {
    group.members->slots.push_back(char32_t(slot));
    return Group{group.members, group.size + 1, 0, 0};
  }
  // The key is copied as the new members are made, not assigned after.
  auto members = Local<Members>::Make(Members{group.Key(), {}});
  members->slots.reserve(group.size + 1);
  for (std::size_t k = 0; k < group.size; ++k) {
    members->slots.push_back(group.members->slots[(k + shift) % group.size]);
  }
  members->slots.push_back(char32_t(slot));
  return Group{std::move(members), group.size + 1, 0, 0};
}

std::uint32_t GroupedOrder::MemberAt(const Group& group, std::size_t k, std::int64_t rotations) {
  return group.members->slots[(k + Within(rotations, group.size)) % group.size];
}

GroupedOrder::Local<const GroupedOrder::Node> GroupedOrder::MakeNode(std::vector<Group> groups) {
  auto node = Local<Node>::Make();
  std::uint32_t end = 0;
  for (Group& group : groups) group.end = end += group.size;
  node->groups = std::move(groups);
  return node;
}

GroupedOrder::Local<const GroupedOrder::Node> GroupedOrder::MakeNode(std::vector<Child> children) {
  auto node = Local<Node>::Make();
  std::uint32_t end = 0;
  for (Child& child : children) child.end = end += child.node->Size();
  node->children = std::move(children);
  return node;
}

GroupedOrder::Child GroupedOrder::ChildOf(Local<const Node> node, std::int32_t lazy_rotation) {
  const std::u16string* last = &node->Last();
  return Child{std::move(node), last, lazy_rotation, 0};
}

// A node of the entries, split in two halves when they have grown past twice the node size.
template <typename Entry>
GroupedOrder::Placed GroupedOrder::Finished(std::vector<Entry> entries) {
  if (entries.size() <= 2 * kNodeEntries) return Placed{MakeNode(std::move(entries)), {}};
  const auto half = entries.begin() + std::ptrdiff_t(kNodeEntries);
  std::vector<Entry> upper(std::make_move_iterator(half), std::make_move_iterator(entries.end()));
  entries.erase(half, entries.end());
  return Placed{MakeNode(std::move(entries)), MakeNode(std::move(upper))};
}

void GroupedOrder::Append(std::u16string key, std::uint32_t slot) {
  ++count_;
  if (greatest_.size == 0) {
    greatest_ = NewGroup(std::move(key), slot);
    return;
  }
  // Every group below the greatest rotates once, whatever the new text.
  ++all_rotation_;
  const int against_greatest = CompareUnits(key, greatest_.Key());
  if (against_greatest > 0) {
    // A new greatest text: the old greatest rotates once too and joins the others.
    Group old = greatest_;
    old.rotation += 1;
    PlaceBelowGreatest(key, 0, &old);
    greatest_ = NewGroup(std::move(key), slot);
  } else if (against_greatest == 0) {
    // The greatest group takes the new text without rotating.
    greatest_ = RotatedWith(greatest_, greatest_.rotation, slot);
  } else {
    greatest_.rotation += 1;
    PlaceBelowGreatest(key, slot, nullptr);
  }
}

// Either a text below the greatest, which its own group takes (or a new group does), or, when
// `pushed` is given, that group put after all others below the greatest, its rotation arriving as
// its whole count (`key` then only finds the way, and is left as it is). A new group takes `key`
// over. The path from the top to the leaf is copied, and a top split in two gets a new top above
// both halves.
void GroupedOrder::PlaceBelowGreatest(std::u16string& key, std::uint32_t slot,
                                      const Group* pushed) {
  if (!root_) {
    Group group = pushed != nullptr ? *pushed : NewGroup(std::move(key), slot);
    group.rotation -= all_rotation_;
    root_ = MakeNode(std::vector<Group>{std::move(group)});
    return;
  }
  Placed placed = PlaceInNode(*root_, key, slot, pushed, all_rotation_);
  if (placed.split) {
    copied_ += 2;
    root_ = MakeNode(std::vector<Child>{ChildOf(std::move(placed.node), 0),
                                        ChildOf(std::move(placed.split), 0)});
  } else {
    root_ = std::move(placed.node);
  }
}

// In a copy of the leaf, whose groups' rotations so far add up to `given` beyond their own: the
// key's group rotates once (counted in all_rotation_) and takes the text, or a group starts for
// it; every group above it but the greatest rotates once more.
GroupedOrder::Placed GroupedOrder::PlaceInLeaf(const Node& leaf, std::u16string& key,
                                               std::uint32_t slot, const Group* pushed,
                                               std::int64_t given) {
  std::vector<Group> groups;
  groups.reserve(leaf.groups.size() + 1);
  groups.assign(leaf.groups.begin(), leaf.groups.end());
  copied_ += groups.size();
  if (pushed != nullptr) {
    groups.push_back(*pushed);
    groups.back().rotation -= given;
    return Finished(std::move(groups));
  }
  const auto g = std::size_t(std::lower_bound(groups.begin(), groups.end(), key,
                                              [](const Group& group, const std::u16string& k) {
                                                return CompareUnits(group.Key(), k) < 0;
                                              }) -
                             groups.begin());
  if (g < groups.size() && CompareUnits(groups[g].Key(), key) == 0) {
    groups[g] = RotatedWith(groups[g], given + groups[g].rotation, slot);
  } else {
    groups.insert(groups.begin() + std::ptrdiff_t(g), NewGroup(std::move(key), slot));
  }
  groups[g].rotation = -given;
  for (std::size_t above = g + 1; above < groups.size(); ++above) groups[above].rotation += 1;
  return Finished(std::move(groups));
}

// In a copy of the node: the text placed beneath the first entry whose greatest text reaches it
// (the last entry when none does, or for a pushed group), and every later entry rotated once more
// by its tag.
GroupedOrder::Placed GroupedOrder::PlaceInNode(const Node& node, std::u16string& key,
                                               std::uint32_t slot, const Group* pushed,
                                               std::int64_t given) {
  if (node.Leaf()) return PlaceInLeaf(node, key, slot, pushed, given);
  std::size_t c = node.children.size() - 1;
  if (pushed == nullptr) {
    const auto reaching = std::lower_bound(node.children.begin(), node.children.end(), key,
                                           [](const Child& child, const std::u16string& k) {
                                             return CompareUnits(*child.last, k) < 0;
                                           });
    c = std::min(c, std::size_t(reaching - node.children.begin()));
  }
  const Child& into = node.children[c];
  Placed placed = PlaceInNode(*into.node, key, slot, pushed, given + into.lazy_rotation);

  std::vector<Child> children;
  children.reserve(node.children.size() + (placed.split ? 1 : 0));
  children.assign(node.children.begin(), node.children.end());
  copied_ += children.size();
  for (std::size_t later = c + 1; later < children.size(); ++later) {
    children[later].lazy_rotation += 1;
  }
  // The entry's copy, and beside it its upper half when it was split.
  const std::int32_t lazy = into.lazy_rotation;
  children[c] = ChildOf(std::move(placed.node), lazy);
  if (placed.split) {
    children.insert(children.begin() + std::ptrdiff_t(c + 1),
                    ChildOf(std::move(placed.split), lazy));
  }
  return Finished(std::move(children));
}

}  // namespace clb
