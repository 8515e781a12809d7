// Where the exchange sort leaves each item, found without its n² comparisons.
//
// For each position i the procedure walks every other position j and exchanges the items when the
// text at i is less than the text at j. Watched pass by pass, it does two simple things:
//  - the first pass carries a greatest text to the front: the item at 0 is exchanged with the
//    first greater one after it, that one with the next greater one, and so on;
//  - every later pass finds the positions before i in ascending order and inserts the item at i
//    after the texts equal to it, while every run of equal texts greater than it is rotated left
//    by one (its first member moves to its end). The item then at i is a greatest text, so
//    nothing after i moves.
// The first pass is run as it is. The later passes keep each run of equal texts with a lazy
// rotation: a run is rotated only when it takes a new member, and at the end, by the number of
// smaller texts inserted since its last rotation, which a Fenwick tree over the texts' ranks
// counts. The whole order costs O(n log n) plus the rotations, each at most half a run.
//
// Each run's final size is known from the start (how many texts have its rank), so the runs lie
// side by side in one array, each in a ring of its final size: a run only grows at its end and
// rotates, which a ring does in place. A list of distinct texts is thus ordered with a few flat
// arrays of one number per item, not a container per run.
#include "clb/control/exchange_order.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "clb/control/fenwick_tree.h"

namespace clb {
namespace {

using Keys = std::span<const std::u16string_view>;

// The rank of each key among the distinct keys, ascending from 0, and the number of ranks.
std::pair<std::vector<std::uint32_t>, std::size_t> Ranks(Keys keys) {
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

// The runs of equal texts, each in its current order in a ring of its final size within one
// array, and for each the number of smaller insertions that had been counted when it was last
// rotated: its pending rotations are the count now minus that.
class EqualRuns {
 public:
  // Runs for texts of the given ranks.
  EqualRuns(const std::vector<std::uint32_t>& rank, std::size_t ranks)
      : start_(ranks + 1, 0),
        head_(ranks, 0),
        size_(ranks, 0),
        smaller_at_rotation_(ranks, 0),
        members_(rank.size()) {
    for (const std::uint32_t r : rank) ++start_[r + 1];
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
  }

  // Brings run r up to `smaller` counted insertions, then gives it `item` at its end.
  void Join(std::uint32_t r, std::uint32_t item, std::int64_t smaller) {
    RotateLeft(r, smaller - smaller_at_rotation_[r]);
    smaller_at_rotation_[r] = smaller;
    members_[start_[r] + (head_[r] + size_[r]) % Capacity(r)] = item;
    ++size_[r];
  }

  // Writes run r, with `smaller` counted insertions, to `out` in its order; returns the end.
  std::uint32_t* Lay(std::uint32_t r, std::int64_t smaller, std::uint32_t* out) {
    RotateLeft(r, smaller - smaller_at_rotation_[r]);
    for (std::uint32_t k = 0; k < size_[r]; ++k) {
      *out++ = members_[start_[r] + (head_[r] + k) % Capacity(r)];
    }
    return out;
  }

 private:
  std::uint32_t Capacity(std::uint32_t r) const { return start_[r + 1] - start_[r]; }

  // Rotates run r left `rotations` times, taking the shorter way round: a first member moves to
  // the end, or a last member to the front, through the ring's free place (with the ring full,
  // the same place). Pending rotations are never negative: the count of smaller insertions only
  // grows.
  void RotateLeft(std::uint32_t r, std::int64_t rotations) {
    const std::uint32_t size = size_[r];
    if (size < 2) return;
    const std::uint32_t capacity = Capacity(r);
    std::uint32_t* ring = members_.data() + start_[r];
    std::uint32_t& head = head_[r];
    const auto t = std::uint32_t(std::uint64_t(rotations) % size);
    if (t <= size / 2) {
      for (std::uint32_t k = 0; k < t; ++k) {
        ring[(head + size) % capacity] = ring[head];
        head = (head + 1) % capacity;
      }
    } else {
      for (std::uint32_t k = t; k < size; ++k) {
        head = (head + capacity - 1) % capacity;
        ring[head] = ring[(head + size) % capacity];
      }
    }
  }

  std::vector<std::uint32_t> start_;  // where run r's ring begins; start_[ranks] is the end
  std::vector<std::uint32_t> head_;   // the ring place of run r's first member
  std::vector<std::uint32_t> size_;   // how many members run r has now
  std::vector<std::int64_t> smaller_at_rotation_;
  std::vector<std::uint32_t> members_;
};

// The first pass: the item at 0 is exchanged with every greater one after it, in turn.
void FirstPass(Keys keys, std::vector<std::uint32_t>& at) {
  for (std::size_t j = 1; j < at.size(); ++j) {
    if (keys[at[0]] < keys[at[j]]) std::swap(at[0], at[j]);
  }
}

// Every later pass: the item at i joins the end of its run once the run's pending rotations are
// applied; the runs of greater texts gain one pending rotation each, which the tree's count
// records.
void LaterPasses(Keys keys, std::vector<std::uint32_t>& at) {
  const auto [rank, ranks] = Ranks(keys);
  EqualRuns runs(rank, ranks);
  FenwickTree inserted(ranks);
  runs.Join(rank[at[0]], at[0], 0);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const std::uint32_t r = rank[at[i]];
    runs.Join(r, at[i], inserted.SumBelow(r));
    inserted.Add(r);
  }
  // Lay out the runs in ascending order, each with its pending rotations applied.
  std::uint32_t* out = at.data();
  for (std::uint32_t r = 0; r < ranks; ++r) out = runs.Lay(r, inserted.SumBelow(r), out);
}

}  // namespace

std::vector<std::uint32_t> ExchangeOrder(Keys keys) {
  std::vector<std::uint32_t> at(keys.size());
  std::iota(at.begin(), at.end(), 0u);
  if (at.size() < 2) return at;
  FirstPass(keys, at);
  LaterPasses(keys, at);
  return at;
}

std::vector<std::uint32_t> ExchangeOrder(const std::vector<std::u16string>& keys) {
  const std::vector<std::u16string_view> views(keys.begin(), keys.end());
  return ExchangeOrder(Keys(views));
}

}  // namespace clb
