/// \file
/// A list of subscribers to one kind of notice, for a host's events and notices and for the
/// control's selection notice: any number of functions, each called in the order it was added,
/// and each removable through the token that adding it gave.
///
/// A subscriber may remove itself or another, or add one, while it is being called: a call goes
/// over the subscribers there were when it started, and skips one removed since. A subscriber
/// added meanwhile is first called by the next call. The token refers to the list only weakly, so
/// removing through it after the list is gone does nothing, and a token may be dropped unused: the
/// subscriber then stays for as long as the list lives.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace clb {

/// The token of one subscriber, by which it is removed; a default token names none.
class Subscription {
 public:
  /// A token that names no subscriber: removing it does nothing.
  Subscription() = default;

  /// Removes the subscriber, if it and its list are still there; later calls do nothing.
  void Remove() {
    if (const std::shared_ptr<bool> active = active_.lock()) *active = false;
    active_.reset();
  }

  /// Whether the subscriber is still called: added, not removed, and its list alive.
  bool Active() const {
    const std::shared_ptr<bool> active = active_.lock();
    return active && *active;
  }

 private:
  template <typename... Args>
  friend class Subscribers;
  explicit Subscription(std::weak_ptr<bool> active) : active_(std::move(active)) {}

  std::weak_ptr<bool> active_;
};

/// Functions called with the same arguments, in the order they were added.
template <typename... Args>
class Subscribers {
 public:
  /// The function of one subscriber.
  using Function = std::function<void(Args...)>;

  /// Adds a subscriber, called from the next Call on; an empty function is refused with
  /// std::invalid_argument.
  Subscription Add(Function function) {
    if (!function) throw std::invalid_argument("a subscriber needs a function to call");
    DropRemoved();
    entries_.push_back(std::make_shared<Entry>(std::move(function)));
    return Subscription(entries_.back()->active);
  }

  /// Removes the subscriber the token names, when it belongs to this list or any other.
  void Remove(Subscription& subscription) { subscription.Remove(); }

  /// Whether no subscriber is left.
  bool Empty() const {
    for (const auto& entry : entries_) {
      if (*entry->active) return false;
    }
    return true;
  }

  /// Calls every subscriber there is now, in order, skipping one removed while the call runs. An
  /// exception from a subscriber ends the call and goes to the caller.
  void Call(Args... args) const {
    if (entries_.empty()) return;
    // A copy, so that adding or removing inside a subscriber leaves this round as it began.
    const std::vector<std::shared_ptr<Entry>> round = entries_;
    for (const auto& entry : round) {
      if (*entry->active) entry->function(args...);
    }
  }

 private:
  struct Entry {
    explicit Entry(Function f) : function(std::move(f)), active(std::make_shared<bool>(true)) {}
    Function function;
    std::shared_ptr<bool> active;
  };

  // Forgets the subscribers removed so far, so a list that comes and goes does not grow.
  void DropRemoved() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !*entry->active; });
  }

  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace clb
