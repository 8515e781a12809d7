// The gate's delivery: entries one after another, each counted as a level for as long as it
// runs, also when it ends in an error that its handler lets through.
#include "clb/hosts/web/entry_gate.h"

#include <algorithm>
#include <utility>

namespace clb::web {
namespace {

// Counts one delivery for as long as it runs.
class Level {
 public:
  explicit Level(int& depth) : depth_(depth) { ++depth_; }
  ~Level() { --depth_; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

 private:
  int& depth_;
};

}  // namespace

EntryGate::EntryGate(Source source, Handler handler, Yield yield)
    : source_(std::move(source)), handler_(std::move(handler)), yield_(std::move(yield)) {}

void EntryGate::Turn() {
  if (depth_ > 0) return;
  DeliverPending();
}

void EntryGate::DoEvents() {
  yield_();
  if (depth_ >= kDeepestDelivery) return;
  DeliverPending();
}

void EntryGate::DeliverPending() {
  while (std::optional<std::string> entry = source_()) {
    const Level level(depth_);
    deepest_seen_ = std::max(deepest_seen_, depth_);
    handler_(*entry);
  }
}

}  // namespace clb::web
