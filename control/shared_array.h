// An array with a lower bound of 0 whose storage may not exist yet, kept in fixed-size chunks that
// are shared until written. A snapshot costs one pointer per chunk, so a full redraw can keep the
// items it paints without copying them, and the next change copies only the chunk it touches.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "host/errors.h"
#include "host/numbers.h"

namespace clb {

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
    const T& operator[](std::size_t i) const { return (*chunks_[i / kChunk])[i % kChunk]; }

   private:
    friend class SharedArray;
    std::vector<std::shared_ptr<const Chunk>> chunks_;
    std::size_t size_ = 0;
  };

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
    return (*chunks_[std::size_t(index) / kChunk])[std::size_t(index) % kChunk];
  }
  void Set(Long index, T value) {
    if (!InBounds(index)) RaiseSubscriptOutOfRange();
    Writable(std::size_t(index) / kChunk)[std::size_t(index) % kChunk] = std::move(value);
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
    const std::size_t chunk_count = (size + kChunk - 1) / kChunk;
    // Slots dropped now must read as T() if the storage grows again.
    for (std::size_t i = size; i < size_ && i < chunk_count * kChunk; ++i) {
      Writable(i / kChunk)[i % kChunk] = T();
    }
    chunks_.resize(chunk_count);
    for (auto& chunk : chunks_) {
      if (!chunk) chunk = std::make_shared<Chunk>();
    }
    size_ = size;
    has_storage_ = true;
  }
  // Replaces the storage by fresh slots 0 to `upper`, all holding T().
  void Redim(Long upper) {
    chunks_.clear();
    size_ = 0;
    RedimPreserve(upper);
  }

  Snapshot Snap() const {
    Snapshot snapshot;
    snapshot.chunks_.assign(chunks_.begin(), chunks_.end());
    snapshot.size_ = size_;
    return snapshot;
  }

 private:
  Chunk& Writable(std::size_t chunk) {
    auto& slot = chunks_[chunk];
    if (slot.use_count() > 1) slot = std::make_shared<Chunk>(*slot);
    return *slot;
  }

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
  bool has_storage_ = false;
};

}  // namespace clb
