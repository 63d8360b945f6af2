#include "dispatch/item_change_lane.h"

#include <algorithm>

#include "common/panic.h"

namespace dispatch {
namespace {

std::string volumes_key(std::vector<std::string> volumes) {
  std::sort(volumes.begin(), volumes.end());
  std::string key;
  for (const auto& volume : volumes) key += volume + '\n';
  return key;
}

}  // namespace

ItemChangeLane::ItemChangeLane(std::size_t max_threads, std::size_t per_volumes)
    : max_running_(max_threads), per_volumes_(std::min(per_volumes, max_threads)), runtime_(max_threads) {}

void ItemChangeLane::spawn(ChangeScope scope, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  std::string volumes = volumes_key(scope.volumes);
  const auto change = changes_.insert(changes_.end(), Change{std::move(scope), std::move(volumes), std::move(task)});
  if (!may_start(change)) return;
  try {
    start(change);
  } catch (...) {
    changes_.erase(change);
    throw;
  }
}

bool ItemChangeLane::may_start(Changes::iterator change) const {
  if (running_ >= max_running_) return false;
  if (const auto on = running_on_.find(change->volumes); on != running_on_.end() && on->second >= per_volumes_)
    return false;
  return std::none_of(changes_.begin(), Changes::const_iterator(change),
                      [&](const Change& earlier) { return scopes_meet(earlier.scope, change->scope); });
}

void ItemChangeLane::start(Changes::iterator change) {
  runtime_.spawn([this, change, task = std::move(change->task)] {
    common::run_reporting_panics(task);
    finished(change);
  });
  change->started = true;
  ++running_;
  ++running_on_[change->volumes];
}

void ItemChangeLane::finished(Changes::iterator change) {
  std::lock_guard lock(mutex_);
  --running_;
  if (--running_on_[change->volumes] == 0) running_on_.erase(change->volumes);
  changes_.erase(change);
  // A worker of the lane is running here, so starting the next never lacks a thread.
  for (auto next = changes_.begin(); next != changes_.end(); ++next) {
    if (!next->started && may_start(next)) start(next);
  }
}

}  // namespace dispatch
