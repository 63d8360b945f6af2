// A runtime whose tasks each touch a set of volumes, known before they run: at most
// `max_threads` run at once, and no more than `per_volumes` of those on the same set, so that
// tasks stuck on a volume that stopped answering (a share whose server is gone) hold only their
// own threads while tasks elsewhere go on. Tasks held back start in arrival order as room comes
// free. The volumes are told from the paths and the mount table, never by asking a volume.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/task_runtime.h"

namespace dispatch {

class VolumeCappedRuntime {
 public:
  static constexpr std::size_t kDefaultPerVolumes = 8;

  explicit VolumeCappedRuntime(std::size_t max_threads, std::size_t per_volumes = kDefaultPerVolumes);
  VolumeCappedRuntime(const VolumeCappedRuntime&) = delete;
  VolumeCappedRuntime& operator=(const VolumeCappedRuntime&) = delete;

  // Queues `task`, which touches `volumes` (none: the tasks that name no path share one set);
  // it starts at once when there is room. Throws std::system_error, and keeps nothing of it,
  // when it would start and no thread can be had.
  void spawn(const std::vector<std::string>& volumes, std::function<void()> task);

 private:
  struct Waiting {
    std::string volumes;  // the key of `running_on_`
    std::function<void()> task;
  };

  bool has_room(const std::string& volumes) const;
  void start(std::string volumes, std::function<void()> task);
  void finished(const std::string& volumes);

  const std::size_t max_running_;
  const std::size_t per_volumes_;
  std::mutex mutex_;
  std::list<Waiting> waiting_;  // in arrival order
  std::size_t running_ = 0;
  std::map<std::string, std::size_t> running_on_;  // running tasks by the volumes they touch
  // Last, so that it goes first: its end waits for the tasks, which use what is above.
  common::TaskRuntime runtime_;
};

}  // namespace dispatch
