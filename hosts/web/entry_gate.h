// The one way into the module from the page. Everything the page asks of the host (the frame
// turn, pointer and keys, the page's buttons and sheet, the script box, uploads) waits in one
// queue, and the host takes entries from it at two moments only: its own turn, once per animation
// frame, and a DoEvents of the control, after it has yielded to the browser. So a call that the
// control lets a host make inside a pause (a Clear while a drag selection waits) runs there, and
// no second call ever enters while one sleeps: the sleeping call is the one that takes it.
//
// Each delivery inside a pause lies on the stack of the pause that took it, and a yield saves
// that whole stack; past a fixed depth a DoEvents yields but delivers nothing, so the entries wait
// for an outer level and the saved stack never grows past what the build reserves for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace clb::web {

// Deliveries that may lie inside one another: one control lets 16 drag selections wait one
// inside the other, and the move delivered inside the last of them goes on without waiting.
inline constexpr int kDeepestDelivery = 17;

class EntryGate {
 public:
  // The next pending entry, or none.
  using Source = std::function<std::optional<std::string>()>;
  // Carries out one entry; what it answers, and any error of it, goes back to the page from here.
  using Handler = std::function<void(const std::string& entry)>;
  // Gives the browser its turn and comes back (the build saves and restores the stack around it).
  using Yield = std::function<void()>;

  EntryGate(Source source, Handler handler, Yield yield);

  // The host's own turn: delivers every entry pending now, and those they post meanwhile. A turn
  // asked for while an entry is being delivered delivers nothing.
  void Turn();
  // Yields to the browser, then delivers what came meanwhile, unless deliveries already lie
  // kDeepestDelivery deep.
  void DoEvents();

  // Deliveries in progress, one inside the other.
  int Depth() const { return depth_; }
  // The deepest Depth has been, for the build's checks of its reserved stack.
  int DeepestSeen() const { return deepest_seen_; }
  void ForgetDeepest() { deepest_seen_ = 0; }

 private:
  void DeliverPending();

  Source source_;
  Handler handler_;
  Yield yield_;
  int depth_ = 0;
  int deepest_seen_ = 0;
};

}  // namespace clb::web
