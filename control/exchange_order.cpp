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
// The first pass is run as it is. The later passes keep each run of equal texts as a deque with a
// lazy rotation: a run is rotated only when it takes a new member, and at the end, by the number
// of smaller texts inserted since its last rotation, which a Fenwick tree over the texts' ranks
// counts. The whole order costs O(n log n) plus the rotations, each at most half a run.
#include "clb/control/exchange_order.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <utility>

#include "clb/control/fenwick_tree.h"

namespace clb {
namespace {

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

// A run of equal texts in its current order, and the number of smaller insertions that had been
// counted when it was last rotated: its pending rotations are the count now minus that.
struct EqualRun {
  std::deque<std::uint32_t> members;
  std::int64_t smaller_at_rotation = 0;
};

// Rotates the members left `rotations` times, taking the shorter way round. Pending rotations are
// never negative: the count of smaller insertions only grows.
void RotateLeft(std::deque<std::uint32_t>& members, std::int64_t rotations) {
  if (members.size() < 2) return;
  const std::size_t t = std::size_t(rotations) % members.size();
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

// Every later pass: the item at i joins the end of its run once the run's pending rotations are
// applied; the runs of greater texts gain one pending rotation each, which the tree's count
// records.
void LaterPasses(const std::vector<std::u16string>& keys, std::vector<std::uint32_t>& at) {
  const auto [rank, ranks] = Ranks(keys);
  std::vector<EqualRun> runs(ranks);
  FenwickTree inserted(ranks);
  runs[rank[at[0]]].members.push_back(at[0]);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const std::uint32_t r = rank[at[i]];
    EqualRun& own = runs[r];
    const std::int64_t smaller = inserted.SumBelow(r);
    RotateLeft(own.members, smaller - own.smaller_at_rotation);
    own.members.push_back(at[i]);
    own.smaller_at_rotation = smaller;
    inserted.Add(r);
  }
  // Lay out the runs in ascending order, each with its pending rotations applied.
  std::size_t p = 0;
  for (std::size_t r = 0; r < ranks; ++r) {
    RotateLeft(runs[r].members, inserted.SumBelow(r) - runs[r].smaller_at_rotation);
    for (std::uint32_t item : runs[r].members) at[p++] = item;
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

}  // namespace clb
