#include "dispatch/item_change_lane.h"

#include <algorithm>

#include "common/panic.h"

namespace dispatch {

ItemChangeLane::ItemChangeLane(std::size_t max_threads, std::size_t per_volumes) : runtime_(max_threads, per_volumes) {}

void ItemChangeLane::spawn(ChangeScope scope, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  const auto change = changes_.insert(changes_.end(), Change{std::move(scope), std::move(task)});
  if (held(change)) return;
  try {
    release(change);
  } catch (...) {
    changes_.erase(change);
    throw;
  }
}

bool ItemChangeLane::held(Changes::iterator change) const {
  return std::any_of(changes_.begin(), Changes::const_iterator(change),
                     [&](const Change& earlier) { return scopes_meet(earlier.scope, change->scope); });
}

void ItemChangeLane::release(Changes::iterator change) {
  runtime_.spawn(change->scope.volumes, [this, change, task = std::move(change->task)] {
    common::run_reporting_panics(task);
    finished(change);
  });
  change->released = true;
}

void ItemChangeLane::finished(Changes::iterator change) {
  std::lock_guard lock(mutex_);
  changes_.erase(change);
  // A worker of the runtime is running here, so releasing the next never lacks a thread.
  for (auto next = changes_.begin(); next != changes_.end(); ++next) {
    if (!next->released && !held(next)) release(next);
  }
}

}  // namespace dispatch
