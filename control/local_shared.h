// A shared pointer for values shared within one thread. Its count is a plain integer, so a copy
// costs an increment, not an atomic operation: the sorted order copies its parts' pointers at every
// sorted add, and atomic counts were most of that add's cost. A pointer to T converts to one to
// const T; nothing else about it differs from what a shared pointer does for one owner thread.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace clb {

template <typename Value>
struct LocalSharedBox {
  Value value;
  std::size_t count = 1;
};

template <typename T>
class LocalShared {
 public:
  using Value = std::remove_const_t<T>;

  LocalShared() = default;
  LocalShared(const LocalShared& other) noexcept : box_(other.box_) { Hold(); }
  LocalShared(LocalShared&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  // A pointer to a value that may change, given up for one to the same value, read only.
  template <typename U>
  requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>) LocalShared(LocalShared<U> other)
  noexcept : box_(std::exchange(other.box_, nullptr)) {}
  LocalShared& operator=(LocalShared other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  ~LocalShared() { Release(); }

  // A new value made from `args`, with this pointer its one owner.
  template <typename... Args>
  static LocalShared Make(Args&&... args) {
    LocalShared made;
    made.box_ = new LocalSharedBox<Value>{Value{std::forward<Args>(args)...}};
    return made;
  }

  T* operator->() const { return &box_->value; }
  T& operator*() const { return box_->value; }
  explicit operator bool() const { return box_ != nullptr; }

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
