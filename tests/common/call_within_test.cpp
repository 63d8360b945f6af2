// A call that does not return by its deadline leaves the caller free; one that does is answered.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "common/call_within.h"

namespace {

// What the blocked call and the test share: it may outlive the test's wait.
struct Door {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool passed = false;
};

TEST(CallWithin, ACallThatNeverReturnsInTimeHoldsOnlyItsOwnThread) {
  auto door = std::make_shared<Door>();
  const auto answer = common::call_within<int>(std::chrono::milliseconds(1), [door] {
    std::unique_lock lock(door->mutex);
    door->changed.wait(lock, [&] { return door->open; });
    door->passed = true;
    door->changed.notify_all();
    return 1;
  });
  EXPECT_FALSE(answer);  // the door is still shut: it cannot have returned

  // The call goes on by itself once it can.
  std::unique_lock lock(door->mutex);
  door->open = true;
  door->changed.notify_all();
  EXPECT_TRUE(door->changed.wait_for(lock, std::chrono::seconds(30), [&] { return door->passed; }));
}

TEST(CallWithin, AnsweredCallsAndThrowingOnes) {
  EXPECT_EQ(common::call_within<std::string>(std::chrono::seconds(30), [] { return std::string("key"); }), "key");
  common::set_panic_hook([](const common::PanicInfo&) {});
  EXPECT_FALSE(common::call_within<int>(std::chrono::seconds(30), []() -> int { throw std::runtime_error("broken"); }));
}

}  // namespace
