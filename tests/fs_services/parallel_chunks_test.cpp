// Work split over threads: no more than the processors the process may run on, and the helper
// threads give way to the window's.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "fs_services/parallel_chunks.h"

#if defined(__linux__)
#include <sched.h>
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

// As `taskset` or a container's CPU set limits a process: the machine's other processors are
// not this thread's to use.
TEST(ParallelChunks, UsesOneChunkAtMostPerProcessorTheThreadMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
  }
  for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (allowed.size() <= limit) continue;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t at = 0; at < limit; ++at) CPU_SET(allowed[at], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
    const std::size_t chunks = fs_services::chunk_count(1'000'000, 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(chunks, limit) << limit << " of " << allowed.size() << " processors allowed";
  }
}

}  // namespace
#endif
