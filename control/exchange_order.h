// The order in which the exchange sort leaves a whole list, worked out in O(n log n) instead of
// the procedure's n² comparisons. Internal to the control; the tests hold it to the procedure
// itself (exchange_sort.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace clb {

// The order that the exchange sort gives a list whose lower-cased texts are `keys`: position p of
// the sorted list holds the item that was at position result[p].
std::vector<std::uint32_t> ExchangeOrder(std::span<const std::u16string_view> keys);
std::vector<std::uint32_t> ExchangeOrder(const std::vector<std::u16string>& keys);

}  // namespace clb
