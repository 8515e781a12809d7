#include "clb/hosts/raster/bucket_index.h"

#include <algorithm>

namespace clb::raster {
namespace {

constexpr std::int64_t kWideBuckets = 8;  // an entry over more buckets is a wide one

}  // namespace

bool BucketIndex::IsWide(std::int64_t first, std::int64_t last) {
  return last - first + 1 > kWideBuckets;
}

bool BucketIndex::Insert(Slot slot) {
  const PixelRect& box = entries_[slot].box;
  const std::int64_t first = BucketOf(box.y0);
  const std::int64_t last = BucketOf(box.y1 - 1);
  if (IsWide(first, last)) {
    wide_.push_back(slot);
    ++inserts_;
    return false;
  }
  for (std::int64_t b = first; b <= last; ++b) buckets_[b].push_back(slot);
  ++inserts_;
  return true;
}

// It is the newest entry, so it goes at the end of every list; once it spans too many buckets it
// leaves theirs for the wide list.
void BucketIndex::Grow(Slot slot, const PixelRect& was, const PixelRect& is) {
  const std::int64_t first = BucketOf(was.y0);
  const std::int64_t was_last = BucketOf(was.y1 - 1);
  const std::int64_t is_last = BucketOf(is.y1 - 1);
  if (IsWide(first, was_last) || is_last == was_last) return;
  if (IsWide(first, is_last)) {
    for (std::int64_t b = first; b <= was_last; ++b) {
      auto bucket = buckets_.find(b);
      if (bucket == buckets_.end()) continue;
      bucket->second.pop_back();
      if (bucket->second.empty()) buckets_.erase(bucket);
    }
    wide_.push_back(slot);
    return;
  }
  for (std::int64_t b = was_last + 1; b <= is_last; ++b) buckets_[b].push_back(slot);
}

// The lists hold their slots in recording order, so the entry is found by its number.
void BucketIndex::EraseFrom(std::vector<Slot>& list, Slot slot) const {
  const std::uint64_t seq = entries_[slot].seq;
  auto at = std::lower_bound(list.begin(), list.end(), seq,
                             [&](Slot s, std::uint64_t q) { return entries_[s].seq < q; });
  if (at != list.end() && *at == slot) list.erase(at);
}

void BucketIndex::Erase(Slot slot) {
  const PixelRect& box = entries_[slot].box;
  const std::int64_t first = BucketOf(box.y0);
  const std::int64_t last = BucketOf(box.y1 - 1);
  if (IsWide(first, last)) {
    EraseFrom(wide_, slot);
    return;
  }
  for (std::int64_t b = first; b <= last; ++b) {
    auto bucket = buckets_.find(b);
    if (bucket == buckets_.end()) continue;
    EraseFrom(bucket->second, slot);
    if (bucket->second.empty()) buckets_.erase(bucket);
  }
}

void BucketIndex::Clear() {
  buckets_.clear();
  wide_.clear();
}

std::vector<BucketIndex::Slot> BucketIndex::Meeting(const PixelRect& rect) const {
  std::vector<Slot> found;
  Meeting(rect, found);
  return found;
}

void BucketIndex::Meeting(const PixelRect& rect, std::vector<Slot>& found) const {
  found.clear();
  if (rect.Empty()) return;
  // Gather from the buckets of the rows and from the wide list.
  for (auto it = buckets_.lower_bound(BucketOf(rect.y0));
       it != buckets_.end() && it->first <= BucketOf(rect.y1 - 1); ++it) {
    for (Slot slot : it->second) {
      if (entries_[slot].box.Meets(rect)) found.push_back(slot);
    }
  }
  for (Slot slot : wide_) {
    const CanvasEntry& entry = entries_[slot];
    if (entry.seq != 0 && entry.box.Meets(rect)) found.push_back(slot);
  }
  // Put them in recording order, each once.
  std::sort(found.begin(), found.end(),
            [&](Slot a, Slot b) { return entries_[a].seq < entries_[b].seq; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

const std::vector<BucketIndex::Slot>* BucketIndex::Bucket(std::int64_t bucket) const {
  auto found = buckets_.find(bucket);
  return found == buckets_.end() ? nullptr : &found->second;
}

std::size_t BucketIndex::Bytes() const {
  // A map node holds the key, the list and the tree's links.
  constexpr std::size_t kNode =
      sizeof(std::int64_t) + sizeof(std::vector<Slot>) + 4 * sizeof(void*);
  std::size_t bytes = wide_.capacity() * sizeof(Slot);
  for (const auto& [bucket, list] : buckets_) bytes += kNode + list.capacity() * sizeof(Slot);
  return bytes;
}

}  // namespace clb::raster
