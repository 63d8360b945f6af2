// Splitting a large batch of independent work over a few threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/thread_priority.h"
#include "platform/usable_cores.h"

namespace fs_services {

// How many chunks `for_each_chunk` uses: one per `min_per_thread` items, at most one per core
// the process may run on and at most eight.
inline std::size_t chunk_count(std::size_t count, std::size_t min_per_thread) {
  const std::size_t cores = platform::usable_cores();
  return std::clamp<std::size_t>(count / std::max<std::size_t>(1, min_per_thread), 1, std::min<std::size_t>(8, cores));
}

// Calls `work(chunk, begin, end)` for consecutive ranges covering [0, count), numbered in
// order; chunk 0 runs on this thread, the others on threads of their own, which give way to the
// window's threads (a large listing's would otherwise keep its loop from the processor for
// hundreds of milliseconds where cores are few); returns when all end.
template <typename Work>
void for_each_chunk(std::size_t count, std::size_t min_per_thread, Work&& work) {
  const std::size_t chunks = chunk_count(count, min_per_thread);
  const std::size_t per_chunk = (count + chunks - 1) / chunks;
  std::vector<std::jthread> workers;
  for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
    const std::size_t begin = std::min(count, chunk * per_chunk);
    workers.emplace_back([&work, chunk, begin, end = std::min(count, begin + per_chunk)] {
      platform::lower_current_thread_priority();
      work(chunk, begin, end);
    });
  }
  work(std::size_t{0}, std::size_t{0}, std::min(count, per_chunk));
}

}  // namespace fs_services
