// The lane of item changes: a change held (as on a share that stopped answering) holds only
// the changes whose places meet its own, readers of one place never hold each other, a change
// taken back before it started holds nothing any longer, and changes stuck on one volume never
// take the threads that changes elsewhere need.
#include "dispatch/item_change_lane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/gate.h"

namespace {

using dispatch::ChangeScope;
using dispatch::ItemChangeLane;
using test_support::Gate;

ChangeScope writing(std::vector<std::string> places, std::string volume) {
  return ChangeScope{{}, std::move(places), {std::move(volume)}, false};
}

ChangeScope reading(std::vector<std::string> places, std::string volume) {
  return ChangeScope{std::move(places), {}, {std::move(volume)}, false};
}

ItemChangeLane::Ticket spawn(ItemChangeLane& lane, ChangeScope scope, std::function<void()> task) {
  return lane.spawn([scope] { return scope; }, std::move(task),
                    [](const std::string& why) { ADD_FAILURE() << "refused: " << why; });
}

// Spawns a change that tells when it has run; what it saw of `gate` then is its value.
std::future<bool> spawn_watched(ItemChangeLane& lane, ChangeScope scope, Gate& gate) {
  auto ran = std::make_shared<std::promise<bool>>();
  auto future = ran->get_future();
  spawn(lane, std::move(scope), [ran, &gate] { ran->set_value(gate.is_open()); });
  return future;
}

bool ran_in_time(std::future<bool>& change) {
  return change.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

// Whether `later` ran while `held` was held (false), or only once it was done (true).
void expect_held(const ChangeScope& held, const ChangeScope& later, bool meets, const char* what) {
  Gate gate;
  ItemChangeLane lane(8);
  spawn(lane, held, [&gate] { gate.pass(); });
  gate.wait_for_waiters(1);
  auto watched = spawn_watched(lane, later, gate);
  if (!meets) {
    EXPECT_TRUE(ran_in_time(watched) && !watched.get()) << what;  // it ran while the first was held
    gate.open();
    return;
  }
  gate.open();
  EXPECT_TRUE(ran_in_time(watched) && watched.get()) << what;  // it ran only once the first was done
}

TEST(ItemChangeLane, AHeldChangeHoldsOnlyThoseWhosePlacesMeetItsOwn) {
  const struct {
    const char* later;
    bool meets;
  } cases[] = {
      {"/mnt/share/a", true},        // the same
      {"/mnt/share/a/inner", true},  // below
      {"/mnt/share", true},          // above
      {"/mnt/share/ab", false},      // a neighbour whose name starts alike
      {"/mnt/share/b", false},       // another item on the same volume
      {"/home/u/new", false},        // another volume
  };
  for (const auto& c : cases) {
    expect_held(writing({"/mnt/share/a"}, "/mnt/share"), writing({"/home/u/x", c.later}, "/"), c.meets, c.later);
  }
}

TEST(ItemChangeLane, ReadersOfOnePlaceNeverHoldEachOther) {
  const struct {
    const char* what;
    ChangeScope held;
    ChangeScope later;
    bool meets;
  } cases[] = {
      {"a read after a read", reading({"/w/a"}, "/"), reading({"/w/a", "/w"}, "/"), false},
      {"a write below a read", reading({"/w/a"}, "/"), writing({"/w/a/x"}, "/"), true},
      {"a read below a write", writing({"/w/a"}, "/"), reading({"/w/a/x"}, "/"), true},
      {"a read beside a write", writing({"/w/a"}, "/"), reading({"/w/ab"}, "/"), false},
      {"a copy beside a copy of the same source",
       ChangeScope{{"/w/a.txt"}, {"/mnt/share/a.txt"}, {"/", "/mnt/share"}, false},
       ChangeScope{{"/w/a.txt"}, {"/w/out/a.txt"}, {"/"}, false}, false},
  };
  for (const auto& c : cases) expect_held(c.held, c.later, c.meets, c.what);
}

TEST(ItemChangeLane, ChangesWhosePlacesMeetRunInTheOrderTheyCame) {
  Gate gate;
  std::vector<int> order;
  {
    ItemChangeLane lane(8);
    spawn(lane, writing({"/w/a"}, "/"), [&gate] { gate.pass(); });
    gate.wait_for_waiters(1);
    for (int i = 0; i < 20; ++i) {
      const std::string path = i % 2 == 0 ? "/w/a/" + std::to_string(i) : "/w";
      spawn(lane, writing({path}, "/"), [&order, i] { order.push_back(i); });
    }
    // Places not known beforehand: after every earlier change, before every later one.
    auto everywhere = std::make_shared<std::promise<bool>>();
    auto restored = everywhere->get_future();
    spawn(lane, ChangeScope{{}, {}, {}, true}, [everywhere, &order] { everywhere->set_value(order.size() == 20); });
    auto after = spawn_watched(lane, writing({"/elsewhere"}, "/"), gate);
    gate.open();
    ASSERT_TRUE(ran_in_time(restored));
    EXPECT_TRUE(restored.get());
    ASSERT_TRUE(ran_in_time(after));
  }
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(ItemChangeLane, AChangeStillTellingItsScopeHoldsThoseAfterIt) {
  Gate telling;
  Gate unused;
  ItemChangeLane lane(8);
  std::atomic<bool> first_ran{false};
  lane.spawn(
      [&telling] {
        telling.pass();
        return writing({"/w/a"}, "/");
      },
      [&first_ran] { first_ran = true; }, [](const std::string&) {});
  telling.wait_for_waiters(1);
  auto meeting = spawn_watched(lane, writing({"/w/a/x"}, "/"), unused);
  auto elsewhere = spawn_watched(lane, writing({"/w/b"}, "/"), telling);
  telling.open();
  ASSERT_TRUE(ran_in_time(elsewhere));
  EXPECT_TRUE(elsewhere.get());  // not before the first was told
  ASSERT_TRUE(ran_in_time(meeting));
  EXPECT_TRUE(first_ran);
}

TEST(ItemChangeLane, AChangeTakenBackBeforeItStartedNeverRunsAndHoldsNothing) {
  Gate gate;
  std::atomic<bool> taken_back_ran{false};
  {
    ItemChangeLane lane(8);
    const auto held = spawn(lane, writing({"/w/a"}, "/"), [&gate] { gate.pass(); });
    gate.wait_for_waiters(1);
    // Waits for the first; the one after it meets only it.
    const auto waiting = spawn(lane, writing({"/w/a", "/w/b"}, "/"), [&taken_back_ran] { taken_back_ran = true; });
    auto behind = spawn_watched(lane, writing({"/w/b/x"}, "/"), gate);
    EXPECT_FALSE(lane.withdraw(held));  // running: only its cancel flag reaches it
    EXPECT_TRUE(lane.withdraw(waiting));
    EXPECT_FALSE(lane.withdraw(waiting));
    ASSERT_TRUE(ran_in_time(behind));
    EXPECT_FALSE(behind.get());  // it ran while the first was still held
    gate.open();
  }
  EXPECT_FALSE(taken_back_ran);
}

TEST(ItemChangeLane, ChangesStuckOnOneVolumeLeaveThreadsForOtherVolumes) {
  Gate hung;
  std::atomic<int> done{0};
  {
    ItemChangeLane lane(4, 2);
    // More stuck changes to unrelated items of one volume than the lane has threads.
    for (int i = 0; i < 6; ++i) {
      spawn(lane, writing({"/mnt/hung/" + std::to_string(i)}, "/mnt/hung"), [&] {
        hung.pass();
        ++done;
      });
    }
    hung.wait_for_waiters(2);
    Gate unused;
    auto local = spawn_watched(lane, writing({"/home/u/new"}, "/"), unused);
    auto across =
        spawn_watched(lane, ChangeScope{{}, {"/mnt/hung/in", "/home/u/out"}, {"/mnt/hung", "/"}, false}, unused);
    ASSERT_TRUE(ran_in_time(local));
    ASSERT_TRUE(ran_in_time(across));
    hung.open();
  }
  EXPECT_EQ(done, 6);  // the ones held back ran once the volume answered
}

}  // namespace
