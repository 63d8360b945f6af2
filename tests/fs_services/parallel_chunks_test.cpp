// Work split over threads: the helper threads give way to the window's.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "fs_services/parallel_chunks.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int this_thread_nice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

TEST(ParallelChunks, HelperThreadsRunBelowTheCallersPriorityAndTheCallerKeepsIts) {
  constexpr std::size_t items = 64;
  const std::size_t chunks = fs_services::chunk_count(items, 1);
  if (chunks < 2) GTEST_SKIP() << "one core: no helper threads";
  const int caller = this_thread_nice();
  std::mutex guard;
  std::vector<int> nice_of(chunks, caller - 1);
  fs_services::for_each_chunk(items, 1, [&](std::size_t chunk, std::size_t, std::size_t) {
    const int nice = this_thread_nice();
    std::lock_guard lock(guard);
    nice_of[chunk] = nice;
  });
  EXPECT_EQ(nice_of[0], caller);
  for (std::size_t chunk = 1; chunk < chunks; ++chunk) EXPECT_GT(nice_of[chunk], caller) << "chunk " << chunk;
  EXPECT_EQ(this_thread_nice(), caller);
}

}  // namespace
#endif
