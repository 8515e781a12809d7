// The order in which the control's exchange sort leaves the items, worked out without making its
// n² comparisons. Internal to the control; the tests hold both routines to the exchange
// procedure itself (exchange_sort.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/shared_array.h"

namespace clb {

// The order that the exchange procedure gives a list whose lower-cased texts are `keys`: position
// p of the sorted list holds the item that was at position result[p].
std::vector<std::uint32_t> ExchangeOrder(const std::vector<std::u16string>& keys);

// A list in order (ascending lower-cased texts) as its groups of equal texts, each group with the
// turns it still owes, so that sorting after one more item is appended costs a few groups' worth
// of work instead of a pass over the whole list. Immutable: appending gives a new order that
// shares everything unchanged, so a snapshot taken with the old one keeps showing it.
//
// It serves as the arrangement of the item arrays: position p shows slot SlotAt(p).
class GroupedOrder final : public Arrangement {
 public:
  // The order of a list in order: `keys` are its lower-cased texts by position, ascending, and
  // slots[p] the slot that position p shows.
  static std::shared_ptr<const GroupedOrder> FromOrdered(const std::vector<std::u16string>& keys,
                                                         const std::vector<std::uint32_t>& slots);

  // The order that the exchange procedure gives this list with one more item, whose lower-cased
  // text is `key` and whose slot is `slot`, appended at its end.
  std::shared_ptr<const GroupedOrder> WithAppended(const std::u16string& key,
                                                   std::uint32_t slot) const;

  std::size_t Count() const override { return count_; }
  std::size_t SlotAt(std::size_t position) const override;

  // How many groups of equal texts the list has (for tests and benchmarks).
  std::size_t GroupCount() const;

 private:
  // One group's lower-cased text and its members' slots in list order as of its last change.
  // Shared between versions; later versions may append, so each reads only its own `size`.
  struct Members {
    std::u16string key;
    std::vector<std::uint32_t> slots;
  };
  struct Group {
    std::shared_ptr<Members> members;
    std::uint32_t size = 0;
    // Turns owed: turns_ + the block's tag + offset; for the greatest group, offset alone.
    std::int64_t offset = 0;
    const std::u16string& Key() const { return members->key; }
  };
  // A run of neighbouring groups, shared between versions until one of them changes it.
  struct Block {
    std::vector<Group> groups;
    std::vector<std::uint32_t> ends;  // items up to the end of each group, within the block
  };
  struct BlockEntry {
    std::shared_ptr<const Block> block;
    std::int64_t tag = 0;   // turns given to every group of the block on top of turns_
    std::uint32_t end = 0;  // items up to the end of this block
  };

  static Group NewGroup(const std::u16string& key, std::uint32_t slot);
  static Group Settled(const Group& group, std::int64_t owed, std::uint32_t slot);
  static std::uint32_t Member(const Group& group, std::size_t k, std::int64_t owed);
  static std::shared_ptr<const Block> MakeBlock(std::vector<Group> groups);

  void Append(const std::u16string& key, std::uint32_t slot);
  void PushBelowGreatest(Group group);
  void InsertBelowGreatest(const std::u16string& key, std::uint32_t slot);
  void Recount(std::size_t from);
  std::uint32_t BelowGreatest() const { return blocks_.empty() ? 0 : blocks_.back().end; }

  std::vector<BlockEntry> blocks_;  // every group below the greatest, ascending
  Group greatest_;                  // the greatest texts; empty while the list is
  std::int64_t turns_ = 0;          // turns given to every group below the greatest
  std::uint32_t count_ = 0;
};

}  // namespace clb
