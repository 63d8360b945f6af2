// Copies many small files at once: a file's own cost is mostly waiting for the file system,
// so several in flight finish a tree of small files sooner than one after another.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace fs_services {

class FileCopyPool {
 public:
  // A job answers an error text, or nothing when done (or stopped).
  using Job = std::function<Result<void>()>;

  explicit FileCopyPool(std::size_t threads);
  FileCopyPool(const FileCopyPool&) = delete;
  FileCopyPool& operator=(const FileCopyPool&) = delete;
  // Waits for the queued jobs.
  ~FileCopyPool();

  // Queues `job`, waiting while the queue is full; jobs queued after a failure are dropped.
  void submit(Job job);
  // Waits until every queued job has ended; answers the first failure, if any.
  Result<void> wait_idle();
  // True once a job has failed.
  bool failed() const;
  // Forgets the jobs not yet started (those running finish).
  void drop_queued();

 private:
  void worker_loop();

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;  // workers wait here for jobs
  std::condition_variable job_ended_;   // the submitting thread waits here for room or the end
  std::deque<Job> queue_;
  std::size_t running_ = 0;
  std::optional<Failure> failure_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace fs_services
