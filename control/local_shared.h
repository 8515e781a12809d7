/// \file
/// A shared pointer for values shared within one thread. Its count is a plain integer, so a copy
/// costs an increment, not an atomic operation: the sorted order copies its parts' pointers at
/// every sorted add, and each redraw snapshots the item arrays, and atomic counts were most of
/// those steps' cost. The control runs on its host's one thread and hands nothing it shares to
/// another. A pointer to T converts to one to const T; nothing else about it differs from what a
/// shared pointer does for one owner thread.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace clb {

/// The value a LocalShared points at, with its count of owners.
template <typename Value>
struct LocalSharedBox {
  Value value;            ///< the shared value
  std::size_t count = 1;  ///< how many pointers own it
};

/// A shared pointer whose count is not atomic, for values that one thread shares.
template <typename T>
class LocalShared {
 public:
  /// T without const: what the box holds.
  using Value = std::remove_const_t<T>;

  /// A null pointer.
  LocalShared() = default;
  /// One more owner of the same value.
  LocalShared(const LocalShared& other) noexcept : box_(other.box_) { Hold(); }
  /// Takes over the other's value, leaving it null.
  LocalShared(LocalShared&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  /// A pointer to a value that may change, given up for one to the same value, read only.
  template <typename U>
  requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>) LocalShared(LocalShared<U> other)
  noexcept : box_(std::exchange(other.box_, nullptr)) {}
  /// Owns the other's value instead of its own.
  LocalShared& operator=(LocalShared other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  /// Gives up its value, which goes with its last owner.
  ~LocalShared() { Release(); }

  /// A new value made from `args`, with this pointer its one owner.
  template <typename... Args>
  static LocalShared Make(Args&&... args) {
    LocalShared made;
    made.box_ = new LocalSharedBox<Value>{Value{std::forward<Args>(args)...}};
    return made;
  }

  /// The value's members.
  T* operator->() const { return &box_->value; }
  /// The value.
  T& operator*() const { return box_->value; }
  /// False for a null pointer.
  explicit operator bool() const { return box_ != nullptr; }
  /// How many pointers own the value; 0 for a null pointer.
  std::size_t UseCount() const { return box_ != nullptr ? box_->count : 0; }
  /// Whether both point at the same value (or both are null).
  template <typename U>
  bool operator==(const LocalShared<U>& other) const {
    return static_cast<const void*>(box_) == static_cast<const void*>(other.box_);
  }

 private:
  template <typename>
  friend class LocalShared;

  void Hold() {
    if (box_ != nullptr) ++box_->count;
  }
  void Release() {
    if (box_ != nullptr && --box_->count == 0) delete box_;
  }

  LocalSharedBox<Value>* box_ = nullptr;
};

}  // namespace clb
