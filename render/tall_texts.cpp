// Keeping the tall-text counts per chunk and reading the texts they point at.
#include "tall_texts.h"

#include <algorithm>
#include <utility>

#include "clb/host/deferred_drawing.h"

namespace clb {
namespace {

constexpr std::size_t kChunk = SharedArray<std::u16string>::kChunk;

}  // namespace

TallTextCounts::PerChunk& TallTextCounts::Writable() {
  if (tall_.UseCount() > 1) tall_ = LocalShared<PerChunk>::Make(*tall_);
  return *tall_;
}

TallTextCounts::Shared TallTextCounts::Update(const SharedArray<std::u16string>& items) {
  TextSnapshot texts = items.Snap();
  const std::size_t same = texts.SameSlots(seen_);
  const std::size_t first = same / kChunk;
  // The chunk that `same` falls in keeps its count when everything seen is the same.
  const bool grown = same == seen_.Size() && first < tall_->size();
  if (tall_->size() != texts.ChunkCount()) Writable().resize(texts.ChunkCount());
  for (std::size_t c = first; c < tall_->size(); ++c) {
    const auto stored = texts.StoredIn(c);
    const std::size_t from = c == first && grown ? same - c * kChunk : 0;
    std::uint16_t count = from > 0 ? (*tall_)[c] : 0;
    for (std::size_t k = from; k < stored.size(); ++k) count += MayInkBeyondItsLine(stored[k]);
    if ((*tall_)[c] != count) Writable()[c] = count;
  }
  seen_ = std::move(texts);
  return tall_;
}

void ForEachTallRow(const TextSnapshot& texts, const TallTextCounts::PerChunk& tall, Integer last,
                    const std::function<void(Integer row)>& visit) {
  if (std::all_of(tall.begin(), tall.end(), [](std::uint16_t n) { return n == 0; })) return;
  // A sort lays another order over the stored texts: read them in the order shown.
  if (texts.Arranged()) {
    for (Long row = 0; row <= last; ++row) {
      if (MayInkBeyondItsLine(texts[std::size_t(row)])) visit(Integer(row));
    }
    return;
  }
  // Otherwise only the chunks that hold any, slot by slot.
  for (std::size_t c = 0; c < tall.size(); ++c) {
    if (tall[c] == 0) continue;
    const auto stored = texts.StoredIn(c);
    for (std::size_t k = 0; k < stored.size(); ++k) {
      const Long row = Long(c * kChunk + k);
      if (row <= last && MayInkBeyondItsLine(stored[k])) visit(Integer(row));
    }
  }
}

}  // namespace clb
