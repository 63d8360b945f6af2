// The lane of calls that read or change the user's items (new folders, renames, deletes,
// copies, moves, packing, unpacking). A call takes its place in the order when it arrives; what
// it touches is told off the caller's thread (telling may ask a volume, for a bounded time), and
// it starts as soon as no earlier one still waiting or running meets it (a place one writes is
// one the other reads or writes, or above or below one): work on unrelated items never waits,
// readers of one place run side by side, and calls that meet run in the order they arrived. A
// call not yet started can be taken back, and nothing waits for it then. Its threads are capped
// by volumes (VolumeCappedRuntime): calls stuck on a volume that stopped answering never take
// every thread while calls elsewhere wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "common/task_runtime.h"
#include "dispatch/change_scope.h"
#include "dispatch/volume_capped_runtime.h"

namespace dispatch {

class ItemChangeLane {
 public:
  using Ticket = std::uint64_t;
  // Tells what a change touches; it may wait for a volume, but only for a bounded time.
  using ScopeTeller = std::function<ChangeScope()>;
  // Called, instead of the task, when no thread can be had to run it; the text says why.
  using Refused = std::function<void(const std::string& why)>;

  ItemChangeLane(std::size_t max_threads, std::size_t per_volumes = VolumeCappedRuntime::kDefaultPerVolumes);
  ItemChangeLane(const ItemChangeLane&) = delete;
  ItemChangeLane& operator=(const ItemChangeLane&) = delete;

  // Queues `task`, which touches what `scope` tells; answers the ticket that takes it back.
  // Throws std::system_error, and keeps nothing of it, when no thread can be had to tell its
  // scope; once queued, exactly one of `task` and `refused` runs, unless it is taken back.
  Ticket spawn(ScopeTeller scope, std::function<void()> task, Refused refused);

  // Takes back the change of `ticket` when it has not started: true when it was still waiting
  // (its task and `refused` never run, and the changes after it no longer wait for it).
  bool withdraw(Ticket ticket);

 private:
  enum class State { Telling, Waiting, Released, Running, Withdrawn };
  struct Change {
    Ticket ticket;
    std::function<void()> task;
    Refused refused;
    ChangeScope scope;
    State state = State::Telling;
  };
  using Changes = std::list<std::shared_ptr<Change>>;
  // What to tell the refused once the lock is left.
  using RefusedCalls = std::list<std::pair<Refused, std::string>>;

  void told(const std::shared_ptr<Change>& change, ChangeScope scope);
  bool held(Changes::const_iterator change) const;
  // Releases every waiting change that nothing earlier holds.
  void release_free(RefusedCalls& refused);
  void finished(const std::shared_ptr<Change>& change);
  static void tell_refused(RefusedCalls& refused);

  std::mutex mutex_;
  Changes changes_;  // not yet finished, in arrival order
  Ticket next_ticket_ = 1;
  // Last, so that they go first: their ends wait for the changes and their tellers, which use
  // what is above; the tellers go before the runtime they release into.
  VolumeCappedRuntime runtime_;
  common::TaskRuntime tellers_;
};

}  // namespace dispatch
