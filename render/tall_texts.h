// The texts of a list whose ink may reach rows far from their own (line breaks, stacked marks),
// found cheaply among thousands. The count of such texts in every chunk of the stored texts is a
// per-chunk summary of the copy-on-write array, kept from redraw to redraw: an update reads only
// the slots that changed since the snapshot it last saw, so a redraw after one AddItem reads one
// slot, and finding the texts reads only the chunks whose count is not 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clb/control/local_shared.h"
#include "clb/control/shared_array.h"
#include "clb/core/numbers.h"

namespace clb {

using TextSnapshot = SharedArray<std::u16string>::Snapshot;

class TallTextCounts {
 public:
  // Per chunk of the stored texts, how many may ink beyond their line.
  using PerChunk = std::vector<std::uint16_t>;
  // The counts as a painter keeps them: shared, and copied here only before they change, so that
  // a redraw that finds them as they were hands them over for a count's increment.
  using Shared = LocalShared<const PerChunk>;

  // The counts for the texts of `items` as they are now, brought up to date from the texts last
  // seen. The texts seen are always those of the list now, so that no text the list has dropped
  // is kept alive. Its caller need hold no snapshot of its own while the counts are made.
  Shared Update(const SharedArray<std::u16string>& items);

 private:
  // The counts, of this object's own before they are written.
  PerChunk& Writable();

  TextSnapshot seen_;
  LocalShared<PerChunk> tall_ = LocalShared<PerChunk>::Make();
};

// Calls `visit` with every row 0 to `last` of `texts` that may ink beyond its line, in row order.
// Reads only the chunks that `tall` counts any in, unless a sort shows the texts in another
// order than they are stored.
void ForEachTallRow(const TextSnapshot& texts, const TallTextCounts::PerChunk& tall, Integer last,
                    const std::function<void(Integer row)>& visit);

}  // namespace clb
