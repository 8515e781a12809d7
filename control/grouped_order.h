// A sorted list kept as its runs of equal lower-cased texts, so that sorting it again after one
// item is appended costs a few runs' worth of work instead of a pass over the whole list.
// Internal to the control; the tests hold it to the procedure itself (exchange_sort.h).
//
// The structure is a persistent tree of groups:
//  - a group is one run of equal texts, stored as its members' slots with a lazy rotation: its
//    k-th member is slots[(k + r) mod size], where r is the group's rotation count;
//  - the groups below the greatest lie in the leaves of a tree whose nodes hold at most 32
//    entries (a fuller node is split in two halves of 16 or more), each entry with the prefix
//    sum of its node's sizes up to it, so a position is found by one binary search per level;
//  - rotation counts are held as lazy tags: one for every group below the greatest, one per
//    entry of an inner node for everything beneath it, and the group's own part, so that
//    rotating every group above a point costs one increment per later entry on the path;
//  - nodes are immutable and shared between versions (copy-on-write, path copying): appending
//    copies the nodes on one path from the top to a leaf, a few dozen entries in all, and a
//    version once made keeps showing the same list. With two levels (a table of blocks) every
//    append copied the whole table, some hundreds of entries for a list of distinct texts;
//  - nodes and groups are shared by counts that are not atomic: every version lives on the
//    thread of the control that made it, and an append copies some dozens of such references,
//    which with atomic counts took most of its time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clb/control/local_shared.h"
#include "clb/control/shared_array.h"

namespace clb {

// The list in ascending order of lower-cased texts, as the arrangement of the item arrays:
// position p shows slot SlotAt(p).
class GroupedOrder final : public Arrangement {
 public:
  // The order of a list in order: `keys` are its lower-cased texts by position, ascending, and
  // slots[p] the slot that position p shows.
  static std::shared_ptr<const GroupedOrder> FromOrdered(const std::vector<std::u16string>& keys,
                                                         const std::vector<std::uint32_t>& slots);

  // The order that the exchange sort gives this list with one more item, whose lower-cased text
  // is `key` and whose slot is `slot`, appended at its end.
  std::shared_ptr<const GroupedOrder> WithAppended(std::u16string key, std::uint32_t slot) const;

  std::size_t Count() const override { return count_; }
  std::size_t SlotAt(std::size_t position) const override;

  // How many groups of equal texts the list has (for tests and benchmarks).
  std::size_t GroupCount() const;
  // How many entries (groups and inner nodes' entries) the appends that led to this version,
  // since the list was first grouped, copied into new nodes (for tests and benchmarks): the cost
  // of the appends.
  std::uint64_t EntriesCopied() const { return copied_; }

 private:
  // Shared within this thread only.
  template <typename T>
  using Local = LocalShared<T>;

  // One group's lower-cased text and its members' slots as of its last rotation. Shared between
  // versions; later versions may append, so each reads only its own `size`. The slots are kept as
  // a string of 32-bit units, which holds up to three within itself: most groups of a list of
  // distinct texts have one member, and a block of their own for it cost an allocation an add
  // and 32 bytes an item.
  struct Members {
    std::u16string key;
    std::u32string slots;
  };
  struct Group {
    Local<Members> members;
    std::uint32_t size = 0;
    std::uint32_t end = 0;  // in a node, the sizes of its groups up to this one's end
    // The group's own part of its rotation count; for the greatest group, the whole count.
    std::int64_t rotation = 0;
    const std::u16string& Key() const { return members->key; }
  };
  struct Node;
  // An inner node's entry: a node beneath it, shared between versions until one of them changes
  // it, with the rotations of all its groups beyond those of the entries above. That tag grows by
  // one at most per append, and an order grows by appends only up to 32,767 items, so it fits in
  // 32 bits, which keeps the entry at 24 bytes.
  struct Child {
    Local<const Node> node;
    const std::u16string* last = nullptr;  // the greatest text beneath, held by its group
    std::int32_t lazy_rotation = 0;
    std::uint32_t end = 0;  // the sizes of the node's children up to this one's end
  };
  // A leaf holds groups, an inner node children, each entry with the prefix sum of their sizes.
  struct Node {
    std::vector<Group> groups;
    std::vector<Child> children;
    bool Leaf() const { return children.empty(); }
    std::uint32_t Size() const {
      if (Leaf()) return groups.empty() ? 0 : groups.back().end;
      return children.back().end;
    }
    const std::u16string& Last() const {
      return Leaf() ? groups.back().Key() : *children.back().last;
    }
  };
  // A node copied with one more entry: the node itself, and its upper half when it was split.
  struct Placed {
    Local<const Node> node;
    Local<const Node> split;
  };

  static Group NewGroup(std::u16string key, std::uint32_t slot);
  static Group RotatedWith(const Group& group, std::int64_t rotations, std::uint32_t slot);
  static std::uint32_t MemberAt(const Group& group, std::size_t k, std::int64_t rotations);
  static Local<const Node> MakeNode(std::vector<Group> groups);
  static Local<const Node> MakeNode(std::vector<Child> children);
  static Child ChildOf(Local<const Node> node, std::int32_t lazy_rotation);
  template <typename Entry>
  static Placed Finished(std::vector<Entry> entries);

  template <typename Entry>
  static std::size_t EntryAt(const std::vector<Entry>& entries, std::size_t& position);

  void Append(std::u16string key, std::uint32_t slot);
  void PlaceBelowGreatest(std::u16string& key, std::uint32_t slot, const Group* pushed);
  Placed PlaceInLeaf(const Node& leaf, std::u16string& key, std::uint32_t slot, const Group* pushed,
                     std::int64_t given);
  Placed PlaceInNode(const Node& node, std::u16string& key, std::uint32_t slot, const Group* pushed,
                     std::int64_t given);
  std::uint32_t CountBelowGreatest() const { return root_ ? root_->Size() : 0; }

  Local<const Node> root_;         // every group below the greatest, ascending; null for none
  Group greatest_;                 // the greatest texts; empty while the list is
  std::int64_t all_rotation_ = 0;  // rotations of every group below the greatest (a lazy tag)
  std::uint32_t count_ = 0;
  std::uint64_t copied_ = 0;
};

}  // namespace clb
