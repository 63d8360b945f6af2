// The lane of item changes: a change held (as on a share that stopped answering) holds only
// the changes whose paths meet its own, and changes stuck on one volume never take the threads
// that changes elsewhere need.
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

ChangeScope on(std::vector<std::string> paths, std::string volume) {
  return ChangeScope{std::move(paths), {std::move(volume)}, false};
}

// Spawns a change that tells when it has run; what it saw of `gate` then is its value.
std::future<bool> spawn_watched(ItemChangeLane& lane, ChangeScope scope, Gate& gate) {
  auto ran = std::make_shared<std::promise<bool>>();
  auto future = ran->get_future();
  lane.spawn(std::move(scope), [ran, &gate] { ran->set_value(gate.is_open()); });
  return future;
}

bool ran_in_time(std::future<bool>& change) {
  return change.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

TEST(ItemChangeLane, AHeldChangeHoldsOnlyThoseWhosePathsMeetItsOwn) {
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
    Gate gate;
    ItemChangeLane lane(8);
    lane.spawn(on({"/mnt/share/a"}, "/mnt/share"), [&gate] { gate.pass(); });
    gate.wait_for_waiters(1);
    auto later = spawn_watched(lane, on({"/home/u/x", c.later}, "/"), gate);
    if (!c.meets) {
      EXPECT_TRUE(ran_in_time(later) && !later.get()) << c.later;  // it ran while the first was held
      gate.open();
      continue;
    }
    gate.open();
    EXPECT_TRUE(ran_in_time(later) && later.get()) << c.later;  // it ran only once the first was done
  }
}

TEST(ItemChangeLane, ChangesWhosePathsMeetRunInTheOrderTheyCame) {
  Gate gate;
  std::vector<int> order;
  {
    ItemChangeLane lane(8);
    lane.spawn(on({"/w/a"}, "/"), [&gate] { gate.pass(); });
    gate.wait_for_waiters(1);
    for (int i = 0; i < 20; ++i) {
      const std::string path = i % 2 == 0 ? "/w/a/" + std::to_string(i) : "/w";
      lane.spawn(on({path}, "/"), [&order, i] { order.push_back(i); });
    }
    // Paths not known beforehand: after every earlier change, before every later one.
    auto everywhere = std::make_shared<std::promise<bool>>();
    auto restored = everywhere->get_future();
    lane.spawn(ChangeScope{{}, {}, true}, [everywhere, &order] { everywhere->set_value(order.size() == 20); });
    auto after = spawn_watched(lane, on({"/elsewhere"}, "/"), gate);
    gate.open();
    ASSERT_TRUE(ran_in_time(restored));
    EXPECT_TRUE(restored.get());
    ASSERT_TRUE(ran_in_time(after));
  }
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(ItemChangeLane, ChangesStuckOnOneVolumeLeaveThreadsForOtherVolumes) {
  Gate hung;
  std::atomic<int> done{0};
  {
    ItemChangeLane lane(4, 2);
    // More stuck changes to unrelated items of one volume than the lane has threads.
    for (int i = 0; i < 6; ++i) {
      lane.spawn(on({"/mnt/hung/" + std::to_string(i)}, "/mnt/hung"), [&] {
        hung.pass();
        ++done;
      });
    }
    hung.wait_for_waiters(2);
    Gate unused;
    auto local = spawn_watched(lane, on({"/home/u/new"}, "/"), unused);
    auto across = spawn_watched(lane, ChangeScope{{"/mnt/hung/in", "/home/u/out"}, {"/mnt/hung", "/"}, false}, unused);
    ASSERT_TRUE(ran_in_time(local));
    ASSERT_TRUE(ran_in_time(across));
    hung.open();
  }
  EXPECT_EQ(done, 6);  // the ones held back ran once the volume answered
}

}  // namespace
