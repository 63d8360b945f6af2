// The runtimes that commands run on off the window's loop: one per lane of `Runs`, each with a
// bound of its own, so that downloads from a slow server, a sign-in waiting for the browser or
// a hung archiver never keep a copy, a listing or an update check from starting.
#pragma once

#include <cstddef>

#include "common/task_runtime.h"
#include "dispatch/command_table.h"

namespace dispatch {

class CommandLanes {
 public:
  // `max_threads` bounds each side-by-side lane; the one-at-a-time lanes have one thread.
  explicit CommandLanes(std::size_t max_threads = common::TaskRuntime::kDefaultMaxThreads);

  // The runtime of `runs`; never asked for Runs::OnLoop.
  common::TaskRuntime& lane(Runs runs);

  // Waits until the stores' lane has written what it was given (at exit, so that a session or
  // the clean-exit mark sent last is not lost).
  void finish_stores() { stores_.wait_until_idle(); }

 private:
  common::TaskRuntime stores_{1};
  common::TaskRuntime item_changes_{1};
  common::TaskRuntime keyring_{1};
  common::TaskRuntime file_work_;
  common::TaskRuntime thumbnails_;
  common::TaskRuntime archiver_;
  common::TaskRuntime request_;
  common::TaskRuntime download_;
};

}  // namespace dispatch
