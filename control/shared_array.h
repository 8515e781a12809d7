// An array with a lower bound of 0 whose storage may not exist yet, kept in fixed-size chunks that
// are shared until written. A snapshot costs one pointer per chunk, so a full redraw can keep the
// items it paints without copying them, and the next change copies only the chunk it touches.
//
// Two things keep a long run of additions cheap:
//  - a slot that no snapshot can see (at or past the size of every snapshot taken, in a chunk no
//    other array shares) is written in place even while its chunk is shared, so appending one
//    item after each redraw does not copy the chunk that the redraw's snapshot holds;
//  - an arrangement can be laid over the first slots: position p then shows slot SlotAt(p). A
//    sort hands over a new order without moving a single value, and a snapshot keeps the order
//    it was taken with. Writing a position inside the arrangement, or shrinking into it, first
//    settles the values into their shown order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "host/errors.h"
#include "host/numbers.h"

namespace clb {

// An order over the first Count() slots of an array: position p shows slot SlotAt(p), and the
// slots shown are a permutation of 0 to Count() - 1. Immutable once handed to an array, so that
// snapshots can share it.
class Arrangement {
 public:
  virtual ~Arrangement() = default;
  virtual std::size_t Count() const = 0;
  virtual std::size_t SlotAt(std::size_t position) const = 0;
};

template <typename T>
class SharedArray {
 public:
  static constexpr std::size_t kChunk = 256;
  using Chunk = std::array<T, kChunk>;

  // A read-only view of the array as it was when the snapshot was taken.
  class Snapshot {
   public:
    Snapshot() = default;
    std::size_t Size() const { return size_; }
    const T& operator[](std::size_t i) const {
      return SlotIn(chunks_, Shown(arrangement_.get(), i));
    }

    // The stored values chunk by chunk, for readers that keep a summary per chunk: chunk c holds
    // the slots from c * kChunk below Size(), in slot order, which an arrangement may show in
    // another order; all chunks together hold exactly the values of positions 0 to Size() - 1.
    std::size_t ChunkCount() const { return (size_ + kChunk - 1) / kChunk; }
    std::span<const T> StoredIn(std::size_t c) const {
      return std::span<const T>(chunks_[c]->data(), std::min(kChunk, size_ - c * kChunk));
    }
    // True when chunk c is full in both snapshots and holds the same values in both. A chunk
    // that is not full may have been appended to in place since the earlier one was taken.
    bool SameFullChunk(const Snapshot& earlier, std::size_t c) const {
      const std::size_t end = (c + 1) * kChunk;
      return end <= size_ && end <= earlier.size_ && chunks_[c] == earlier.chunks_[c];
    }

   private:
    friend class SharedArray;
    std::vector<std::shared_ptr<const Chunk>> chunks_;
    std::shared_ptr<const Arrangement> arrangement_;
    std::size_t size_ = 0;
  };

  SharedArray() = default;
  // A copy shares every chunk with its original; from then on neither writes them in place.
  SharedArray(const SharedArray& other)
      : chunks_(other.chunks_),
        arrangement_(other.arrangement_),
        size_(other.size_),
        has_storage_(other.has_storage_) {
    other.ShareAllChunks();
    ShareAllChunks();
  }
  SharedArray& operator=(const SharedArray& other) {
    if (this != &other) *this = SharedArray(other);
    return *this;
  }
  SharedArray(SharedArray&&) noexcept = default;
  SharedArray& operator=(SharedArray&&) noexcept = default;

  // False until the first Redim: then no slot exists.
  bool HasStorage() const { return has_storage_; }
  // The number of slots (0 without storage).
  std::size_t Size() const { return size_; }
  // The index of the last slot; -1 without storage.
  Long UpperBound() const { return has_storage_ ? Long(size_) - 1 : -1; }
  bool InBounds(Long index) const {
    return has_storage_ && index >= 0 && Long(index) <= UpperBound();
  }

  // Slot `index`; error 9 outside the storage.
  const T& At(Long index) const {
    if (!InBounds(index)) RaiseSubscriptOutOfRange();
    return SlotIn(chunks_, Shown(arrangement_.get(), std::size_t(index)));
  }
  void Set(Long index, T value) {
    if (!InBounds(index)) RaiseSubscriptOutOfRange();
    if (arrangement_ && std::size_t(index) < arrangement_->Count()) Settle();
    Writable(std::size_t(index)) = std::move(value);
  }
  void Swap(Long i, Long j) {
    T held = At(i);
    Set(i, At(j));
    Set(j, std::move(held));
  }

  // Gives the storage the bounds 0 to `upper`, keeping the values of slots that remain; new
  // slots hold T().
  void RedimPreserve(Long upper) {
    const std::size_t size = std::size_t(upper) + 1;
    if (arrangement_ && size < arrangement_->Count()) Settle();
    const std::size_t chunk_count = (size + kChunk - 1) / kChunk;
    // Slots dropped now must read as T() if the storage grows again.
    for (std::size_t i = size; i < size_ && i < chunk_count * kChunk; ++i) Writable(i) = T();
    const std::size_t kept = std::min(chunks_.size(), chunk_count);
    chunks_.resize(chunk_count);
    for (std::size_t c = kept; c < chunk_count; ++c) chunks_[c] = std::make_shared<Chunk>();
    size_ = size;
    has_storage_ = true;
  }
  // Replaces the storage by fresh slots 0 to `upper`, all holding T().
  void Redim(Long upper) {
    chunks_.clear();
    arrangement_.reset();
    size_ = 0;
    RedimPreserve(upper);
  }

  // Lays an order over the first order->Count() slots, which must all exist. Only a sort does
  // this: the values stay where they are and are shown in the new order.
  void Arrange(std::shared_ptr<const Arrangement> order) {
    if (!order || order->Count() > size_) RaiseSubscriptOutOfRange();
    arrangement_ = std::move(order);
  }
  // The order laid over the slots, or null when every position shows its own slot.
  const Arrangement* Arranged() const { return arrangement_.get(); }
  // Moves the values into their shown order and drops the arrangement.
  void Settle() {
    if (!arrangement_) return;
    std::vector<std::shared_ptr<Chunk>> settled(chunks_.size());
    for (auto& chunk : settled) chunk = std::make_shared<Chunk>();
    for (std::size_t p = 0; p < size_; ++p) {
      (*settled[p / kChunk])[p % kChunk] = SlotIn(chunks_, Shown(arrangement_.get(), p));
    }
    chunks_ = std::move(settled);
    arrangement_.reset();
  }

  Snapshot Snap() const {
    Snapshot snapshot;
    snapshot.chunks_.assign(chunks_.begin(), chunks_.end());
    snapshot.arrangement_ = arrangement_;
    snapshot.size_ = size_;
    seen_below_ = std::max(seen_below_, size_);
    return snapshot;
  }

 private:
  static std::size_t Shown(const Arrangement* order, std::size_t position) {
    return order && position < order->Count() ? order->SlotAt(position) : position;
  }
  template <typename Chunks>
  static const T& SlotIn(const Chunks& chunks, std::size_t slot) {
    return (*chunks[slot / kChunk])[slot % kChunk];
  }

  // Every slot that exists now may be seen by another holder of its chunk.
  void ShareAllChunks() const { seen_below_ = chunks_.size() * kChunk; }

  // The slot, in a chunk of this array's own when a snapshot or a copy could see it.
  T& Writable(std::size_t slot) {
    auto& chunk = chunks_[slot / kChunk];
    if (chunk.use_count() > 1 && slot < seen_below_) chunk = std::make_shared<Chunk>(*chunk);
    return (*chunk)[slot % kChunk];
  }

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::shared_ptr<const Arrangement> arrangement_;
  std::size_t size_ = 0;
  bool has_storage_ = false;
  // No snapshot or copy sees a slot at or past this index.
  mutable std::size_t seen_below_ = 0;
};

}  // namespace clb
