// A Fenwick tree (binary indexed tree) of counts: adding one at a key and counting everything
// added below a key each take O(log n) steps. The sort uses it to count, for a group of equal
// texts, how many smaller texts have been inserted since the group was last rotated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clb {

class FenwickTree {
 public:
  // A tree over the keys 0 to `keys` - 1, every count zero.
  explicit FenwickTree(std::size_t keys) : tree_(keys + 1, 0) {}

  // Counts one more at `key`.
  void Add(std::size_t key) {
    for (std::size_t i = key + 1; i < tree_.size(); i += LowestBit(i)) ++tree_[i];
  }

  // The counts at the keys below `key`, together (a prefix sum).
  std::int64_t SumBelow(std::size_t key) const {
    std::int64_t sum = 0;
    for (std::size_t i = key; i > 0; i -= LowestBit(i)) sum += tree_[i];
    return sum;
  }

 private:
  static std::size_t LowestBit(std::size_t i) { return i & (~i + 1); }

  // tree_[i] holds the counts of the LowestBit(i) keys that end at key i - 1.
  std::vector<std::int64_t> tree_;
};

}  // namespace clb
