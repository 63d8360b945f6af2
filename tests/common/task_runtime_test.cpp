// The runtime under every lane of commands: tasks run off the caller's thread, a burst starts no
// more threads than the bound, idle threads end, no task is lost on the way, and a caller can
// wait for everything given to it.
#include "common/task_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "support/eventually.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

// What the test's tasks did, and a gate that holds them until it opens (a test opens it before
// its runtime is gone, whatever it found). The waits' limits only keep a broken runtime from
// hanging the test.
class Tasks {
 public:
  // A task that counts its start, waits for the gate when `held`, and counts its end.
  std::function<void()> task(bool held) {
    return [this, held] {
      std::unique_lock lock(mutex_);
      ++started_;
      ++running_;
      most_running_ = std::max(most_running_, running_);
      changed_.notify_all();
      if (held) changed_.wait(lock, [this] { return open_; });
      --running_;
      ++finished_;
      changed_.notify_all();
    };
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool wait_started(int count) {
    return wait([&] { return started_ >= count; });
  }
  bool wait_finished(int count) {
    return wait([&] { return finished_ >= count; });
  }
  int started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  int most_running() {
    std::lock_guard lock(mutex_);
    return most_running_;
  }

 private:
  template <typename Condition>
  bool wait(Condition condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, condition);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0, running_ = 0, most_running_ = 0, finished_ = 0;
  bool open_ = false;
};

TEST(TaskRuntime, RunsTasksOffTheCallersThread) {
  std::mutex mutex;
  std::condition_variable ran;
  std::optional<std::thread::id> ran_on;
  common::TaskRuntime runtime;
  runtime.spawn([&] {
    std::lock_guard lock(mutex);
    ran_on = std::this_thread::get_id();
    ran.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(ran.wait_for(lock, 60s, [&] { return ran_on.has_value(); }));
  EXPECT_NE(*ran_on, std::this_thread::get_id());
}

TEST(TaskRuntime, ABurstStartsNoMoreThreadsThanTheBoundAndTheRestWaitTheirTurn) {
  constexpr int bound = 4, burst = 40;
  Tasks tasks;
  common::TaskRuntime runtime(bound);
  for (int i = 0; i < burst; ++i) runtime.spawn(tasks.task(true));
  EXPECT_EQ(runtime.thread_count(), std::size_t{bound});
  EXPECT_TRUE(tasks.wait_started(bound));
  // Every thread is held, so no further task can have started.
  EXPECT_EQ(tasks.started(), bound);
  tasks.open();
  ASSERT_TRUE(tasks.wait_finished(burst));
  EXPECT_EQ(tasks.most_running(), bound);
  EXPECT_LE(runtime.thread_count(), std::size_t{bound});
}

TEST(TaskRuntime, IdleThreadsEndAndLaterTasksStartNewOnes) {
  constexpr int burst = 8;
  Tasks tasks;
  common::TaskRuntime runtime(burst, 10ms);
  for (int i = 0; i < burst; ++i) runtime.spawn(tasks.task(true));
  EXPECT_TRUE(tasks.wait_started(burst));
  EXPECT_EQ(runtime.thread_count(), std::size_t{burst});
  tasks.open();
  ASSERT_TRUE(tasks.wait_finished(burst));
  EXPECT_TRUE(eventually([&] { return runtime.thread_count() == 0; })) << runtime.thread_count() << " threads stay";

  runtime.spawn(tasks.task(false));
  EXPECT_TRUE(tasks.wait_finished(burst + 1));
}

TEST(TaskRuntime, TasksArrivingWhileThreadsEndAreNotLost) {
  // Threads that end as soon as the queue is empty, and callers on several threads each waiting
  // for its task before the next, so that tasks keep arriving just as a thread leaves.
  constexpr int callers = 4, per_caller = 500;
  common::TaskRuntime runtime(2, 0ms);
  std::vector<std::thread> threads;
  std::atomic<int> lost = 0;
  for (int c = 0; c < callers; ++c) {
    threads.emplace_back([&] {
      for (int i = 0; i < per_caller; ++i) {
        auto done = std::make_shared<std::promise<void>>();
        runtime.spawn([done] { done->set_value(); });
        if (done->get_future().wait_for(60s) != std::future_status::ready) {
          ++lost;
          return;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(lost, 0) << "callers whose task never ran";
}

TEST(TaskRuntime, EveryQueuedTaskRunsBeforeTheRuntimeIsGone) {
  constexpr int bound = 2, queued = 30;
  Tasks tasks;
  {
    common::TaskRuntime runtime(bound);
    for (int i = 0; i < bound; ++i) runtime.spawn(tasks.task(true));
    for (int i = 0; i < queued; ++i) runtime.spawn(tasks.task(false));
    EXPECT_TRUE(tasks.wait_started(bound));
    tasks.open();
  }
  EXPECT_EQ(tasks.finished(), bound + queued);
}

// What was queued, and what a running task spawns, is done when the wait ends; the runtime lives on.
TEST(TaskRuntime, WaitUntilIdleWaitsForQueuedAndSpawnedTasks) {
  constexpr int bound = 1, queued = 20;
  Tasks tasks;
  common::TaskRuntime runtime(bound);
  runtime.spawn(tasks.task(true));
  for (int i = 0; i < queued; ++i) runtime.spawn(tasks.task(false));
  runtime.spawn([&] { runtime.spawn(tasks.task(false)); });
  EXPECT_TRUE(tasks.wait_started(1));
  std::thread opener([&] { tasks.open(); });
  runtime.wait_until_idle();
  EXPECT_EQ(tasks.finished(), 1 + queued + 1);
  opener.join();
  runtime.spawn(tasks.task(false));
  runtime.wait_until_idle();
  EXPECT_EQ(tasks.finished(), 1 + queued + 2);
}

}  // namespace
