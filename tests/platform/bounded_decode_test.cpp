// A decode past its bound leaves its caller answered while it runs on: the file is not decoded
// again while unchanged, and no decode begins while too many so left still run.
#include "platform/posix/bounded_decode.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "support/scratch_folder.h"

namespace {

using platform::posix::decode_within;
using platform::posix::Unfinished;

// Shut until the test opens it; a decode held there may outlive the test's wait.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
};

// Goes with the last of a decode's belongings: by then its end is noted.
struct Farewell {
  std::promise<void> gone;
  ~Farewell() { gone.set_value(); }
};

// A decode that waits at `gate`, then answers 1; `gone` is kept once it and all it holds are gone.
std::function<int()> held_at(const std::shared_ptr<Gate>& gate, std::future<void>& gone) {
  auto farewell = std::make_shared<Farewell>();
  gone = farewell->gone.get_future();
  return [gate, farewell] {
    std::unique_lock lock(gate->mutex);
    gate->changed.wait(lock, [&] { return gate->open; });
    return 1;
  };
}

int quick() { return 2; }

TEST(BoundedDecode, ACallerIsAnsweredAtTheBoundWhileItsDecodeRunsOn) {
  test_support::ScratchFolder scratch;
  constexpr auto no_time = std::chrono::milliseconds(0);
  // Never reached: these decodes return at once.
  constexpr auto all_the_time = std::chrono::hours(1);
  const auto gate = std::make_shared<Gate>();
  std::vector<std::string> held;
  std::vector<std::future<void>> gone(platform::posix::kMostLeftRunning);
  for (int i = 0; i < platform::posix::kMostLeftRunning; ++i) {
    held.push_back(scratch.write("held-" + std::to_string(i) + ".gif", "picture"));
    // Still at the gate, the decode cannot have returned: its caller is answered without it.
    const auto left = decode_within<int>(held.back(), no_time, held_at(gate, gone[i]));
    ASSERT_FALSE(left);
    EXPECT_EQ(left.error(), Unfinished::TooSlow);
  }

  // Unchanged, the file is not decoded again; changed, it is.
  const auto again = decode_within<int>(held[0], all_the_time, quick);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), Unfinished::SlowBefore);
  scratch.write("held-0.gif", "another picture");
  const std::string other = scratch.write("other.gif", "picture");
  const auto busy = decode_within<int>(other, all_the_time, quick);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), Unfinished::Busy);

  // Once those left have ended, decodes begin again.
  {
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->changed.notify_all();
  for (auto& decode : gone) decode.wait();
  EXPECT_EQ(decode_within<int>(other, all_the_time, quick), 2);
  EXPECT_EQ(decode_within<int>(held[0], all_the_time, quick), 2);
  const auto still_slow = decode_within<int>(held[1], all_the_time, quick);
  ASSERT_FALSE(still_slow);
  EXPECT_EQ(still_slow.error(), Unfinished::SlowBefore);
}

}  // namespace
