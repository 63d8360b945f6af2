// Waiting for a call that may never return (a library call whose own cancel is not to be trusted,
// a volume that stopped answering): the call runs on a thread of its own, and whoever waits for
// it stops waiting at a deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/panic.h"

namespace common {

// A call under way on a thread of its own, whose result any number of callers wait for, each
// until a deadline of its own. A call still running holds only its own thread and what its work
// owns: it must hold nothing that the callers or the rest of the program need.
template <typename T>
class CallInFlight {
 public:
  // Starts `work`, whose result is none when it throws; throws std::system_error when no
  // thread can be had.
  static std::shared_ptr<CallInFlight> start(std::function<std::optional<T>()> work) {
    auto call = std::make_shared<CallInFlight>();
    std::thread([call, work = std::move(work)] {
      std::optional<T> result;
      run_reporting_panics([&] { result = work(); });
      std::lock_guard lock(call->mutex_);
      call->result_ = std::move(result);
      call->finished_ = true;
      call->ended_.notify_all();
    }).detach();
    return call;
  }

  // The result, or none when the call has not returned by `deadline` or had none.
  std::optional<T> wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_until(lock, deadline, [&] { return finished_; })) return std::nullopt;
    return result_;
  }

  // As `wait_until`, for the one caller there is: the result is moved out, so it need not copy.
  std::optional<T> take_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_until(lock, deadline, [&] { return finished_; })) return std::nullopt;
    return std::move(result_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::optional<T> result_;
};

// `work`'s result, or none when it has not returned within `deadline` (or no thread could be
// had, or it threw).
template <typename T>
std::optional<T> call_within(std::chrono::milliseconds deadline, std::function<T()> work) {
  std::shared_ptr<CallInFlight<T>> call;
  try {
    call = CallInFlight<T>::start([work = std::move(work)] { return std::optional<T>(work()); });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return call->take_until(std::chrono::steady_clock::now() + deadline);
}

}  // namespace common
