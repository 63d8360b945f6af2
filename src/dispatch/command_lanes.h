// The runtimes that commands run on off the window's loop: one per lane of `Runs`, each with a
// bound of its own, so that downloads from a slow server or a sign-in waiting for the browser
// never keep a copy, a listing or an update check from starting. The lanes that reach the file
// system also cap what one set of volumes may hold, so that calls stuck on a share that stopped
// answering hold only their own threads; long walks of trees count on a lane of their own, so
// that what they hold of a disk's cap never keeps a quick call there from starting.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "common/task_runtime.h"
#include "dispatch/command_table.h"
#include "dispatch/item_change_lane.h"
#include "dispatch/volume_capped_runtime.h"

namespace dispatch {

class CommandLanes {
 public:
  // `max_threads` bounds each side-by-side lane; the one-at-a-time lanes have one thread.
  explicit CommandLanes(std::size_t max_threads = common::TaskRuntime::kDefaultMaxThreads);

  // Runs `task`, a call of `row` that touches `scope`, on the row's lane; never for Runs::OnLoop
  // or Runs::ItemChanges. Throws std::system_error when no thread can be had for it.
  void spawn(const CommandRow& row, ChangeScope scope, std::function<void()> task);

  // Queues an item change on its lane (ItemChangeLane::spawn), and takes one back.
  ItemChangeLane::Ticket spawn_item_change(ItemChangeLane::ScopeTeller scope, std::function<void()> task,
                                           ItemChangeLane::Refused refused) {
    return item_changes_.spawn(std::move(scope), std::move(task), std::move(refused));
  }
  bool withdraw_item_change(ItemChangeLane::Ticket ticket) { return item_changes_.withdraw(ticket); }

  // Waits up to `limit` until the stores' lane has written what it was given (at exit, so that
  // a session or the clean-exit mark sent last is not lost); a store on a volume that stopped
  // answering must not keep the program from ending. Answers the commands not done by then,
  // in the order they came.
  std::vector<std::string> finish_stores(std::chrono::milliseconds limit);

 private:
  common::TaskRuntime& lane(Runs runs);
  VolumeCappedRuntime& volume_capped_lane(Runs runs);
  void spawn_store(const std::string& name, std::function<void()> task);

  std::mutex stores_mutex_;
  std::list<std::string> stores_not_done_;
  common::TaskRuntime stores_{1};
  ItemChangeLane item_changes_;
  common::TaskRuntime keyring_{1};
  VolumeCappedRuntime file_work_;
  VolumeCappedRuntime walks_;
  VolumeCappedRuntime thumbnails_;
  common::TaskRuntime request_;
  VolumeCappedRuntime download_;
};

}  // namespace dispatch
