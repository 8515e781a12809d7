// A bucketed spatial index over the entries of a list canvas's display list. Rows are cut into
// buckets of 256; each bucket lists, in recording order, the entries whose boxes reach its rows,
// and an entry spanning more than eight buckets goes on a short list of wide entries instead. So
// finding what meets some rows, or removing one entry, costs what lies near those rows, however
// tall the canvas is. The lists hold the entries' slots, which the index reads for
// the boxes and recording order but never changes. An entry numbered 0 (a free slot) left on the
// wide list meets nothing, so that a canvas may leave a parked entry listed for the one that takes
// it again.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "clb/hosts/raster/canvas_entries.h"

namespace clb::raster {

class BucketIndex {
 public:
  using Slot = std::uint32_t;
  static constexpr int kBucketShift = 8;  // buckets of 256 rows

  explicit BucketIndex(const EntrySlots& entries) : entries_(entries) {}

  static std::int64_t BucketOf(std::int64_t y) { return y >> kBucketShift; }
  // Whether an entry with this box goes on the list of wide entries.
  static bool IsWideBox(const PixelRect& box) {
    return IsWide(BucketOf(box.y0), BucketOf(box.y1 - 1));
  }
  // Lists the newest entry, at the end of every list it belongs on; false when it is a wide one.
  bool Insert(Slot slot);
  // The newest entry's box grew from `was` to `is`, at the same top: it is listed where it now
  // reaches.
  void Grow(Slot slot, const PixelRect& was, const PixelRect& is);
  // Unlists an entry, whose box and number are still as they were listed.
  void Erase(Slot slot);
  void Clear();
  // The slots of the entries whose boxes meet `rect`, in recording order.
  std::vector<Slot> Meeting(const PixelRect& rect) const;
  // The same into `found`, whose room is kept.
  void Meeting(const PixelRect& rect, std::vector<Slot>& found) const;
  // Whether the one entry listed is `slot`, on the list of wide entries.
  bool ListsOnlyWide(Slot slot) const {
    return buckets_.empty() && wide_.size() == 1 && wide_[0] == slot;
  }
  // How many entries have been listed so far.
  std::uint64_t Inserts() const { return inserts_; }
  // The bytes the lists hold, roughly: their slots and a map node for each bucket.
  std::size_t Bytes() const;
  // The slots listed in a bucket, or null for an empty one.
  const std::vector<Slot>* Bucket(std::int64_t bucket) const;

 private:
  static bool IsWide(std::int64_t first, std::int64_t last);
  void EraseFrom(std::vector<Slot>& list, Slot slot) const;

  const EntrySlots& entries_;
  std::map<std::int64_t, std::vector<Slot>> buckets_;
  std::vector<Slot> wide_;
  std::uint64_t inserts_ = 0;
};

}  // namespace clb::raster
