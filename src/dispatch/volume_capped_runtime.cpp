/*
 * Admits a task when both the total and its volume set have room, and parks it in a list
 * otherwise. A finished task gives its place back from its own worker thread and starts the
 * waiting tasks that now fit. One mutex guards counters and list on both paths.
 */
#include "dispatch/volume_capped_runtime.h"

#include <algorithm>

#include "common/panic.h"

namespace dispatch {
namespace {

// Sorting makes the order of the volumes irrelevant: {"b", "a"} and {"a", "b"} both give "a\nb\n".
std::string volumes_key(std::vector<std::string> volumes) {
  std::sort(volumes.begin(), volumes.end());
  std::string key;
  for (const auto& volume : volumes) key += volume + '\n';
  return key;
}

}  // namespace

VolumeCappedRuntime::VolumeCappedRuntime(std::size_t max_threads, std::size_t per_volumes)
    : max_running_(max_threads), per_volumes_(std::min(per_volumes, max_threads)), runtime_(max_threads) {}

void VolumeCappedRuntime::spawn(const std::vector<std::string>& volumes, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  std::string key = volumes_key(volumes);
  if (has_room(key)) {
    start(std::move(key), std::move(task));
    return;
  }
  waiting_.push_back(Waiting{std::move(key), std::move(task)});
}

bool VolumeCappedRuntime::has_room(const std::string& volumes) const {
  if (running_ >= max_running_) return false;
  const auto on = running_on_.find(volumes);
  return on == running_on_.end() || on->second < per_volumes_;
}

void VolumeCappedRuntime::start(std::string volumes, std::function<void()> task) {
  // The caller holds `mutex_`, so even a task that ends at once cannot be counted out before it is
  // counted in below. A throw here leaves both counters unchanged.
  runtime_.spawn([this, volumes, task = std::move(task)] {
    common::run_reporting_panics(task);
    finished(volumes);
  });
  ++running_;
  ++running_on_[std::move(volumes)];
}

void VolumeCappedRuntime::finished(const std::string& volumes) {
  std::lock_guard lock(mutex_);
  --running_;
  if (--running_on_[volumes] == 0) running_on_.erase(volumes);
  // A worker of the runtime is running here, so starting the next never lacks a thread.
  for (auto next = waiting_.begin(); next != waiting_.end() && running_ < max_running_;) {
    if (!has_room(next->volumes)) {
      ++next;
      continue;
    }
    start(std::move(next->volumes), std::move(next->task));
    next = waiting_.erase(next);
  }
}

}  // namespace dispatch
