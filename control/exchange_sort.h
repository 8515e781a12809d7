// The control's exchange sort written out as the procedure itself: every pass over every pair,
// over plain copies of the two item arrays. It makes (n + 1) × n comparisons, so the control
// never runs it; it is the reference that the fast ways of reaching the same order
// (exchange_order.h for a whole list, grouped_order.h for a sorted list that grows) are held to.
//
// The procedure is an exchange sort that is not stable: for each position i it walks every other
// position j and exchanges the two items when the lower-cased text at i is less than the one at j,
// reading the text at i afresh after each exchange. Texts equal once lower-cased change places
// with each other, and only this exact procedure says how.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "clb/control/lower_case.h"
#include "clb/core/numbers.h"

namespace clb {

// Sorts the texts ascending by lower-cased text, moving each text's picture index with it.
inline void ExchangeSort(std::vector<std::u16string>& Items, std::vector<Integer>& ItemImages) {
  const Integer LastItem = Integer(Items.size()) - 1;
  // The passes: the bound is taken once, before the first.
  const Integer n = LastItem;
  for (Integer i = 0; i <= n; ++i) {
    for (Integer j = 0; j <= LastItem; ++j) {
      if (j == i) continue;
      // Compare the current texts at i and j, both lower-cased; exchange when i's is less.
      if (LowerCase(Items[i]) < LowerCase(Items[j])) {
        std::swap(Items[i], Items[j]);
        std::swap(ItemImages[i], ItemImages[j]);
      }
    }
  }
}

}  // namespace clb
