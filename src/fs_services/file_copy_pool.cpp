/*
 * Runs jobs on a fixed number of threads that take them from a bounded queue, oldest first, with
 * one mutex guarding the shared state. The first failure empties the queue, is kept for the life
 * of the pool and turns later submits into no-ops.
 */
#include "fs_services/file_copy_pool.h"

namespace fs_services {
namespace {
// Enough queued work to keep every thread busy without holding a whole tree in memory.
constexpr std::size_t queue_limit = 4096;
}  // namespace

FileCopyPool::FileCopyPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { worker_loop(); });
}

FileCopyPool::~FileCopyPool() {
  {
    std::unique_lock lock(mutex_);
    job_ended_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void FileCopyPool::submit(Job job) {
  {
    std::unique_lock lock(mutex_);
    job_ended_.wait(lock, [&] { return queue_.size() < queue_limit || failure_; });
    if (failure_) return;
    queue_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

Result<void> FileCopyPool::wait_idle() {
  std::unique_lock lock(mutex_);
  job_ended_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
  if (failure_) return fail(*failure_);
  return {};
}

bool FileCopyPool::failed() const {
  std::lock_guard lock(mutex_);
  return failure_.has_value();
}

void FileCopyPool::drop_queued() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  job_ended_.notify_all();
}

void FileCopyPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // Woken with nothing queued, which the wait allows only when stopping.
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Counted before the lock is released; otherwise wait_idle could see an empty queue and no
    // running job while this one is about to start.
    ++running_;
    lock.unlock();
    auto outcome = job();
    lock.lock();
    --running_;
    if (!outcome && !failure_) {
      failure_ = outcome.error();
      queue_.clear();
    }
    // Wakes all, because waiters for room and waiters for the end share this condition.
    job_ended_.notify_all();
  }
}

}  // namespace fs_services
