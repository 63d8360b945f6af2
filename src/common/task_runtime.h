// A runtime that tasks run on: tasks in flight at once each have a thread of their own (a long
// copy never delays a preview), up to a bound; beyond it they wait in arrival order for a
// thread to come free, so a bound of one runs them one at a time in arrival order. A thread
// with nothing to do for a while ends, so a burst of work leaves no threads behind. The
// dispatcher keeps one per lane of commands (dispatch/command_lanes.h).
//
// A task must never wait for another task of the same runtime: with every thread busy, the
// one waited for would never start. The program's commands wait only for the file system,
// child programs, the keyring, the network or the browser, never for another command.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace common {

class TaskRuntime {
 public:
  // Far more than the long tasks of one kind a user has going at once (transfers, archive jobs,
  // downloads), so that a preview is not held behind them; still a bound, so that a burst of
  // slow previews cannot start threads without end.
  static constexpr std::size_t kDefaultMaxThreads = 64;
  // Long enough to keep the threads of a browsing session's steady trickle of previews.
  static constexpr std::chrono::milliseconds kDefaultIdleLimit = std::chrono::seconds(30);

  explicit TaskRuntime(std::size_t max_threads = kDefaultMaxThreads,
                       std::chrono::milliseconds idle_limit = kDefaultIdleLimit);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Waits for every queued and running task.
  ~TaskRuntime();

  // Queues `task`; it starts at once on an idle thread or a new one, or, with `max_threads`
  // busy, when one of them is done.
  void spawn(std::function<void()> task);

  // Threads running now, busy or idle.
  std::size_t thread_count() const;

  // Waits until no task is queued or running (tasks spawned meanwhile are waited for too).
  void wait_until_idle();
  // The same, for `limit` at most; false when tasks were still queued or running then.
  bool wait_until_idle_for(std::chrono::milliseconds limit);

 private:
  using Threads = std::list<std::thread>;

  void worker_loop(Threads::iterator self);
  // Ends the calling worker: `self` leaves the running threads and is joined later.
  void leave(Threads::iterator self, std::unique_lock<std::mutex>& lock);
  bool idle() const { return queue_.empty() && running_ == 0; }

  const std::size_t max_threads_;
  const std::chrono::milliseconds idle_limit_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;       // idle workers wait here for tasks
  std::condition_variable all_ended_;  // the destructor waits here for the last worker to leave
  std::condition_variable settled_;    // wait_until_idle waits here for the last task to end
  std::deque<std::function<void()>> queue_;
  Threads threads_;    // the running workers
  std::thread ended_;  // the worker that left last; joined by the next to leave or the destructor
  std::size_t idle_ = 0;
  std::size_t running_ = 0;  // tasks taken from the queue and not yet ended
  bool stopping_ = false;
};

}  // namespace common
