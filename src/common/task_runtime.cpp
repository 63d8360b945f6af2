#include "task_runtime.h"

#include <utility>

#include "panic.h"

namespace common {

namespace {

void run_task(const std::function<void()>& task) {
  // A task that fails is over; the worker goes on to the next.
  run_reporting_panics(task);
}

}  // namespace

TaskRuntime::TaskRuntime(std::size_t max_threads, std::chrono::milliseconds idle_limit)
    : max_threads_(max_threads), idle_limit_(idle_limit) {}

TaskRuntime::~TaskRuntime() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  all_ended_.wait(lock, [this] { return threads_.empty(); });
  // Each worker joined the one that left before it; this one is the last.
  std::thread last = std::move(ended_);
  lock.unlock();
  if (last.joinable()) last.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ >= queue_.size() || threads_.size() >= max_threads_) {
    wake_.notify_one();
    return;
  }
  const auto self = threads_.emplace(threads_.end());
  try {
    *self = std::thread([this, self] { worker_loop(self); });
  } catch (...) {
    // No thread to be had: a running worker takes the task when it is free; with none, the
    // caller hears of it and the task is not left behind to run later.
    threads_.erase(self);
    if (threads_.empty()) {
      queue_.pop_back();
      throw;
    }
  }
}

std::size_t TaskRuntime::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void TaskRuntime::wait_until_idle() {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [this] { return idle(); });
}

bool TaskRuntime::wait_until_idle_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return settled_.wait_for(lock, limit, [this] { return idle(); });
}

void TaskRuntime::worker_loop(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait_for(lock, idle_limit_, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) break;  // idle for too long, or stopping with nothing left
    {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
      lock.unlock();
      run_task(task);
      // What the task holds goes before the lock is taken again.
    }
    lock.lock();
    if (--running_ == 0 && queue_.empty()) settled_.notify_all();
  }
  leave(self, lock);
}

void TaskRuntime::leave(Threads::iterator self, std::unique_lock<std::mutex>& lock) {
  std::thread previous = std::exchange(ended_, std::move(*self));
  threads_.erase(self);
  if (threads_.empty()) all_ended_.notify_all();
  lock.unlock();
  if (previous.joinable()) previous.join();
}

}  // namespace common
