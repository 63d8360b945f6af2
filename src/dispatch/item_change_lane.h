// The lane of calls that read or change the user's items (new folders, renames, deletes,
// copies, moves, packing, unpacking). A call starts as soon as no earlier one still waiting or
// running meets it (a path of one is a path of the other, or above or below one), so work on
// unrelated items never waits, and calls whose paths meet run in the order they arrived. Its
// threads are capped by volumes (VolumeCappedRuntime): calls stuck on a volume that stopped
// answering never take every thread while calls elsewhere wait.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

#include "dispatch/change_scope.h"
#include "dispatch/volume_capped_runtime.h"

namespace dispatch {

class ItemChangeLane {
 public:
  ItemChangeLane(std::size_t max_threads, std::size_t per_volumes = VolumeCappedRuntime::kDefaultPerVolumes);
  ItemChangeLane(const ItemChangeLane&) = delete;
  ItemChangeLane& operator=(const ItemChangeLane&) = delete;

  // Queues `task`, which touches `scope`; it starts at once when nothing holds it. Throws
  // std::system_error, and keeps nothing of it, when it would start and no thread can be had.
  void spawn(ChangeScope scope, std::function<void()> task);

 private:
  struct Change {
    ChangeScope scope;
    std::function<void()> task;
    bool released = false;  // handed to the runtime: no earlier change held it then
  };
  using Changes = std::list<Change>;

  bool held(Changes::iterator change) const;
  void release(Changes::iterator change);
  void finished(Changes::iterator change);

  std::mutex mutex_;
  Changes changes_;  // not yet finished, in arrival order
  // Last, so that it goes first: its end waits for the changes, which use what is above.
  VolumeCappedRuntime runtime_;
};

}  // namespace dispatch
