// The lane of changes to the user's items. A change starts as soon as no earlier one still
// waiting or running meets it (a path of one is a path of the other, or above or below one), so
// changes to unrelated items never wait for each other, and those whose paths meet run in the
// order they arrived. A change stuck on a volume that stopped answering holds only its own
// thread: no more than `per_volumes` changes on the same volumes run at once, so stuck ones never
// take every thread the lane may have while changes elsewhere wait.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "common/task_runtime.h"
#include "dispatch/change_scope.h"

namespace dispatch {

class ItemChangeLane {
 public:
  static constexpr std::size_t kDefaultPerVolumes = 8;

  ItemChangeLane(std::size_t max_threads, std::size_t per_volumes = kDefaultPerVolumes);
  ItemChangeLane(const ItemChangeLane&) = delete;
  ItemChangeLane& operator=(const ItemChangeLane&) = delete;

  // Queues `task`, which touches `scope`; it starts at once when nothing holds it. Throws
  // std::system_error, and keeps nothing of it, when it would start and no thread can be had.
  void spawn(ChangeScope scope, std::function<void()> task);

 private:
  struct Change {
    ChangeScope scope;
    std::string volumes;  // the key of `running_on_`
    std::function<void()> task;
    bool started = false;
  };
  using Changes = std::list<Change>;

  bool may_start(Changes::iterator change) const;
  void start(Changes::iterator change);
  void finished(Changes::iterator change);

  const std::size_t max_running_;
  const std::size_t per_volumes_;
  std::mutex mutex_;
  Changes changes_;  // not yet finished, in arrival order
  std::size_t running_ = 0;
  std::map<std::string, std::size_t> running_on_;  // running changes by the volumes they touch
  // Last, so that it goes first: its end waits for the changes, which use what is above.
  common::TaskRuntime runtime_;
};

}  // namespace dispatch
