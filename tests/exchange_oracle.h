// The control's exchange sort exactly as it has always run, step by step, over plain copies of
// the two arrays: the oracle that the fast ways of sorting are held to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "clb/control/lower_case.h"
#include "clb/core/numbers.h"

namespace clb {

inline void ExchangeSortOracle(std::vector<std::u16string>& Items,
                               std::vector<Integer>& ItemImages) {
  const Integer LastItem = Integer(Items.size()) - 1;
  const Integer n = LastItem;
  for (Integer i = 0; i <= n; ++i) {
    for (Integer j = 0; j <= LastItem; ++j) {
      if (j == i) continue;
      if (LowerCase(Items[i]) < LowerCase(Items[j])) {
        std::swap(Items[i], Items[j]);
        std::swap(ItemImages[i], ItemImages[j]);
      }
    }
  }
}

}  // namespace clb
