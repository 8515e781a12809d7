// A sorted list kept as its runs of equal lower-cased texts, so that sorting it again after one
// item is appended costs a few runs' worth of work instead of a pass over the whole list.
// Internal to the control; the tests hold it to the procedure itself (exchange_sort.h).
//
// The structure is a persistent blocked list (a square-root decomposition) of groups:
//  - a group is one run of equal texts, stored as its members' slots with a lazy rotation: its
//    k-th member is slots[(k + r) mod size], where r is the group's rotation count;
//  - the groups below the greatest lie in blocks of at most 128 groups (a fuller block is split
//    in two), each block with the prefix sums of its groups' sizes, and the blocks with the
//    prefix sums of theirs, so a position is found by two binary searches;
//  - rotation counts are held as lazy tags: one for every group below the greatest, one per
//    block, and the group's own part, so that rotating every group above a point costs one
//    increment per block;
//  - blocks are immutable and shared between versions (copy-on-write, path copying): appending
//    copies the table of blocks and the one block it changes, and a version once made keeps
//    showing the same list;
//  - blocks and groups are shared by counts that are not atomic: every version lives on the
//    thread of the control that made it, and an append copies a few hundred such references,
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
  std::shared_ptr<const GroupedOrder> WithAppended(const std::u16string& key,
                                                   std::uint32_t slot) const;

  std::size_t Count() const override { return count_; }
  std::size_t SlotAt(std::size_t position) const override;

  // How many groups of equal texts the list has (for tests and benchmarks).
  std::size_t GroupCount() const;

 private:
  // Shared within this thread only.
  template <typename T>
  using Local = LocalShared<T>;

  // One group's lower-cased text and its members' slots as of its last rotation. Shared between
  // versions; later versions may append, so each reads only its own `size`.
  struct Members {
    std::u16string key;
    std::vector<std::uint32_t> slots;
  };
  struct Group {
    Local<Members> members;
    std::uint32_t size = 0;
    // The group's own part of its rotation count; for the greatest group, the whole count.
    std::int64_t rotation = 0;
    const std::u16string& Key() const { return members->key; }
  };
  // A run of neighbouring groups, shared between versions until one of them changes it.
  struct Block {
    std::vector<Group> groups;
    std::vector<std::uint32_t> ends;  // prefix sums of the groups' sizes
  };
  struct BlockEntry {
    Local<const Block> block;
    std::int64_t lazy_rotation = 0;  // rotations of the block's groups beyond all_rotation_
    std::uint32_t end = 0;           // prefix sum of the blocks' sizes, up to this one's end
  };

  static Group NewGroup(const std::u16string& key, std::uint32_t slot);
  static Group RotatedWith(const Group& group, std::int64_t rotations, std::uint32_t slot);
  static std::uint32_t MemberAt(const Group& group, std::size_t k, std::int64_t rotations);
  static Local<const Block> MakeBlock(std::vector<Group> groups);

  void Append(const std::u16string& key, std::uint32_t slot);
  void PushBelowGreatest(Group group);
  void InsertBelowGreatest(const std::u16string& key, std::uint32_t slot);
  void UpdateEnds(std::size_t from);
  std::uint32_t CountBelowGreatest() const { return blocks_.empty() ? 0 : blocks_.back().end; }

  std::vector<BlockEntry> blocks_;  // every group below the greatest, ascending
  Group greatest_;                  // the greatest texts; empty while the list is
  std::int64_t all_rotation_ = 0;   // rotations of every group below the greatest (a lazy tag)
  std::uint32_t count_ = 0;
};

}  // namespace clb
