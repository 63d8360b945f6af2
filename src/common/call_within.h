// Waiting for a call that may never return (a library call whose own cancel is not to be trusted):
// the call runs on a thread of its own, and the caller stops waiting at a deadline.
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

// `work`'s result, or none when it has not returned within `deadline` (or no thread could be
// had, or it threw). A call still running then holds only its own thread and what `work` owns:
// it must hold nothing that the caller or the rest of the program needs.
template <typename T>
std::optional<T> call_within(std::chrono::milliseconds deadline, std::function<T()> work) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::optional<T> result;
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, work = std::move(work)] {
      std::optional<T> result;
      run_reporting_panics([&] { result.emplace(work()); });
      std::lock_guard lock(shared->mutex);
      shared->result = std::move(result);
      shared->finished = true;
      shared->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::unique_lock lock(shared->mutex);
  if (!shared->ended.wait_for(lock, deadline, [&] { return shared->finished; })) return std::nullopt;
  return std::move(shared->result);
}

}  // namespace common
