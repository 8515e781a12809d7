/// \file
/// The item arrays' storage: a copy-on-write chunked array, with a lower bound of 0 and storage
/// that may not exist yet. The values lie in fixed-size chunks behind a table of shared pointers;
/// a snapshot shares the table and so costs a pointer, which makes the array persistent: a full
/// redraw keeps the items it paints without copying them, and the next change copies only the
/// chunk it touches. The table and the chunks are counted without atomic operations (the control
/// lives on one thread), so a snapshot at every addition costs a few increments.
///
/// Three things keep a long run of additions cheap, each redraw taking a snapshot:
///  - appending a chunk to the shared table is invisible to the snapshots, which read no further
///    than their own size, so the table is copied only when a chunk that a snapshot could see is
///    replaced;
///  - a slot that no snapshot can see (at or past the size of every snapshot taken) is written in
///    place, so appending one item does not copy the chunk that the last snapshot holds;
///  - an arrangement, a permutation view, can be laid over the first slots: position p then shows
///    slot SlotAt(p). A sort hands over a new order without moving a single value, and a snapshot
///    keeps the order it was taken with. Writing a position inside the arrangement, or shrinking
///    into it, first materializes it: the values are moved into their shown order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "clb/control/local_shared.h"
#include "clb/core/errors.h"
#include "clb/core/numbers.h"

namespace clb {

/// An order over the first Count() slots of an array: position p shows slot SlotAt(p), and the
/// slots shown are a permutation of 0 to Count() - 1. Immutable once handed to an array, so that
/// snapshots can share it.
class Arrangement {
 public:
  virtual ~Arrangement() = default;
  /// How many slots the order covers.
  virtual std::size_t Count() const = 0;
  /// The slot shown at `position`, which lies below Count().
  virtual std::size_t SlotAt(std::size_t position) const = 0;
};

/// The control's arrays (item texts, pictures, picture indices): slots 0 to an upper bound, kept
/// in chunks that copies and snapshots share until one of them writes.
template <typename T>
class SharedArray {
 public:
  static constexpr std::size_t kChunk = 256;  ///< slots per chunk
  using Chunk = std::array<T, kChunk>;        ///< one chunk of slots

 private:
  using Table = std::vector<LocalShared<Chunk>>;

 public:
  /// A read-only view of the array as it was when the snapshot was taken.
  class Snapshot {
   public:
    /// A view of no slots.
    Snapshot() = default;
    /// The number of slots the array had.
    std::size_t Size() const { return size_; }
    /// Whether an arrangement shows the slots in another order than their own.
    bool Arranged() const { return arrangement_ != nullptr; }
    /// The value at position `i`, below Size(), as the array showed it.
    const T& operator[](std::size_t i) const {
      return SlotIn(*table_, Shown(arrangement_.get(), i));
    }

    /// The stored values chunk by chunk, for readers that keep a summary per chunk: chunk c holds
    /// the slots from c * kChunk below Size(), in slot order, which an arrangement may show in
    /// another order; all chunks together hold exactly the values of positions 0 to Size() - 1.
    ///@{
    std::size_t ChunkCount() const { return (size_ + kChunk - 1) / kChunk; }
    std::span<const T> StoredIn(std::size_t c) const {
      return std::span<const T>((*table_)[c]->data(), std::min(kChunk, size_ - c * kChunk));
    }
    ///@}
    /// How many leading slots hold the same values in both snapshots. Below a snapshot's size a
    /// slot is never written in place: its chunk is replaced, which gives the array a table of its
    /// own. So with one table every slot below both sizes is the same, and across tables every
    /// slot below both sizes of a chunk that both still hold.
    std::size_t SameSlots(const Snapshot& earlier) const {
      const std::size_t both = std::min(size_, earlier.size_);
      if (table_ == earlier.table_) return both;
      std::size_t c = 0;
      while (c * kChunk < both && (*table_)[c] == (*earlier.table_)[c]) ++c;
      return std::min(both, c * kChunk);
    }

   private:
    friend class SharedArray;
    LocalShared<const Table> table_;
    std::shared_ptr<const Arrangement> arrangement_;
    std::size_t size_ = 0;
  };

  /// An array without storage.
  SharedArray() = default;
  /// A copy shares every chunk with its original, but not the table; from then on neither writes
  /// those chunks in place.
  SharedArray(const SharedArray& other)
      : table_(LocalShared<Table>::Make(other.Chunks())),
        arrangement_(other.arrangement_),
        size_(other.size_),
        has_storage_(other.has_storage_) {
    other.ShareAllChunks();
    ShareAllChunks();
  }
  /// Becomes a copy of `other`, sharing its chunks as the copy constructor does.
  SharedArray& operator=(const SharedArray& other) {
    if (this != &other) *this = SharedArray(other);
    return *this;
  }
  /// Takes over the chunks of another array; the array moved from may then only be assigned to or
  /// destroyed.
  ///@{
  SharedArray(SharedArray&&) noexcept = default;
  SharedArray& operator=(SharedArray&&) noexcept = default;
  ///@}

  /// False until the first Redim: then no slot exists.
  bool HasStorage() const { return has_storage_; }
  /// The number of slots (0 without storage).
  std::size_t Size() const { return size_; }
  /// The index of the last slot; -1 without storage.
  Long UpperBound() const { return has_storage_ ? Long(size_) - 1 : -1; }
  /// True when slot `index` exists.
  bool InBounds(Long index) const {
    return has_storage_ && index >= 0 && Long(index) <= UpperBound();
  }

  /// Slot `index`; error 9 outside the storage.
  const T& At(Long index) const {
    if (!InBounds(index)) RaiseSubscriptOutOfRange();
    return SlotIn(*table_, Shown(arrangement_.get(), std::size_t(index)));
  }
  /// Stores `value` in slot `index`; error 9 outside the storage.
  void Set(Long index, T value) {
    if (!InBounds(index)) RaiseSubscriptOutOfRange();
    if (arrangement_ && std::size_t(index) < arrangement_->Count()) Materialize();
    Writable(std::size_t(index)) = std::move(value);
  }
  /// Exchanges the values of slots i and j; error 9 when either is outside the storage.
  void Swap(Long i, Long j) {
    T held = At(i);
    Set(i, At(j));
    Set(j, std::move(held));
  }

  /// Gives the storage the bounds 0 to `upper`, keeping the values of slots that remain; new
  /// slots hold T().
  void RedimPreserve(Long upper) {
    const std::size_t size = std::size_t(upper) + 1;
    if (arrangement_ && size < arrangement_->Count()) Materialize();
    const std::size_t chunk_count = (size + kChunk - 1) / kChunk;
    // Slots dropped now must read as T() if the storage grows again.
    for (std::size_t i = size; i < size_ && i < chunk_count * kChunk; ++i) Writable(i) = T();
    if (!table_) table_ = LocalShared<Table>::Make();
    // Dropping chunks that a snapshot may still read needs a table of this array's own.
    if (chunk_count < table_->size()) OwnTable().resize(chunk_count);
    while (table_->size() < chunk_count) table_->push_back(LocalShared<Chunk>::Make());
    size_ = size;
    has_storage_ = true;
  }
  /// Takes now all the memory that growing the storage to the bounds 0 to `index` and then
  /// setting slot `index` would take, so that those two steps cannot fail for want of it. Throws
  /// std::bad_alloc when the memory is not there, and the array reads as it did.
  void MakeRoomFor(Long index) {
    const std::size_t slot = std::size_t(index);
    if (arrangement_ && slot < arrangement_->Count()) Materialize();
    if (!table_) table_ = LocalShared<Table>::Make();
    // Chunks past the bounds are invisible: the bounds alone say which slots exist.
    while (table_->size() <= slot / kChunk) table_->push_back(LocalShared<Chunk>::Make());
    Writable(slot);  // a chunk and a table of the array's own where a snapshot shares them
  }
  /// The slot `index` that MakeRoomFor made ready, for its value to be stored before the bounds
  /// reach it: storing a value that takes memory then leaves the array reading as it did when
  /// that memory is not there. A slot past the bounds must hold T() again before it is left.
  T& RoomAt(Long index) { return Writable(std::size_t(index)); }
  /// Replaces the storage by fresh slots 0 to `upper`, all holding T().
  void Redim(Long upper) {
    table_ = LocalShared<Table>::Make();
    arrangement_.reset();
    size_ = 0;
    seen_below_ = 0;
    RedimPreserve(upper);
  }

  /// Lays an order over the first order->Count() slots, which must all exist. Only a sort does
  /// this: the values stay where they are and are shown in the new order.
  void Arrange(std::shared_ptr<const Arrangement> order) {
    if (!order || order->Count() > size_) RaiseSubscriptOutOfRange();
    arrangement_ = std::move(order);
  }
  /// The order laid over the slots, or null when every position shows its own slot.
  const Arrangement* Arranged() const { return arrangement_.get(); }
  /// Materializes the arrangement: moves the values into their shown order and drops it.
  void Materialize() {
    if (!arrangement_) return;
    auto moved = LocalShared<Table>::Make();
    moved->reserve(table_->size());
    while (moved->size() < table_->size()) moved->push_back(LocalShared<Chunk>::Make());
    for (std::size_t p = 0; p < size_; ++p) {
      (*(*moved)[p / kChunk])[p % kChunk] = SlotIn(*table_, Shown(arrangement_.get(), p));
    }
    table_ = std::move(moved);
    arrangement_.reset();
    seen_below_ = 0;
  }

  /// A read-only view of the array as it is now, unchanged by later writes. Takes no memory, so
  /// that a redraw can take its snapshots where nothing may fail.
  Snapshot Snap() const noexcept {
    Snapshot snapshot;
    snapshot.table_ = table_;
    // Most arrays have no arrangement, and copying none is still a call.
    if (arrangement_) snapshot.arrangement_ = arrangement_;
    snapshot.size_ = size_;
    seen_below_ = std::max(seen_below_, size_);
    return snapshot;
  }

 private:
  static std::size_t Shown(const Arrangement* order, std::size_t position) {
    return order && position < order->Count() ? order->SlotAt(position) : position;
  }
  static const T& SlotIn(const Table& table, std::size_t slot) {
    return (*table[slot / kChunk])[slot % kChunk];
  }

  Table Chunks() const { return table_ ? *table_ : Table(); }
  // Every slot that exists now may be seen by another holder of its chunk.
  void ShareAllChunks() const { seen_below_ = Chunks().size() * kChunk; }

  Table& OwnTable() {
    if (table_.UseCount() > 1) table_ = LocalShared<Table>::Make(*table_);
    return *table_;
  }

  // The slot, in a chunk of this array's own when a snapshot or a copy could see it.
  T& Writable(std::size_t slot) {
    if (slot >= seen_below_) return (*(*table_)[slot / kChunk])[slot % kChunk];
    auto& chunk = OwnTable()[slot / kChunk];
    if (chunk.UseCount() > 1) chunk = LocalShared<Chunk>::Make(*chunk);
    return (*chunk)[slot % kChunk];
  }

  // Shared with the snapshots taken; none before the first Redim or MakeRoomFor, when a snapshot
  // holds none either (it reads no slot, having none).
  LocalShared<Table> table_;
  std::shared_ptr<const Arrangement> arrangement_;
  std::size_t size_ = 0;
  bool has_storage_ = false;
  // No snapshot or copy sees a slot at or past this index.
  mutable std::size_t seen_below_ = 0;
};

}  // namespace clb
