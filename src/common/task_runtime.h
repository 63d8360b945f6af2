// The shared runtime that asynchronous commands run on: any number of tasks may be in flight
// at once (a long copy never delays a preview), so idle threads are reused and new ones are
// started when all are busy.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskRuntime {
 public:
  TaskRuntime() = default;
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Waits for every queued and running task.
  ~TaskRuntime();

  // Queues `task`; it starts at once on an idle thread or a new one.
  void spawn(std::function<void()> task);

  // Threads started so far (for tests of reuse).
  std::size_t thread_count() const;

 private:
  void worker_loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};
