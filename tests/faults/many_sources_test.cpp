// The sources of one copy share its copying threads: a file of a later source is copied while
// one of an earlier source is still in flight, so a selection of many files copies as fast as
// their folder.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

using platform::fault_injection::Call;
using test_support::FaultScope;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Tree = std::map<std::string, std::string>;

TEST(ManySourcesCopy, ALaterSourceIsCopiedWhileAnEarlierFileIsInFlight) {
  ScratchFolder scratch;
  const std::string first = scratch.write("src/first.txt", "1");
  const std::string second = scratch.write("src/second.txt", "2");
  scratch.make_folder("out");
  std::mutex mutex;
  std::condition_variable opened;
  bool second_opened = false;
  bool met_in_flight = false;
  FaultScope faults;
  faults.inject({Call::Open, "src/second.txt", 0, 1, {}, [&] {
                   std::lock_guard lock(mutex);
                   second_opened = true;
                   opened.notify_all();
                 }});
  // The first file stays in flight until the second is being copied: a copy that waited for
  // each source in turn never gets there.
  faults.inject({Call::Open, "src/first.txt", 0, 1, {}, [&] {
                   std::unique_lock lock(mutex);
                   met_in_flight = opened.wait_for(lock, std::chrono::minutes(1), [&] { return second_opened; });
                 }});
  TrackedRun run;
  auto result = fs_services::run_transfer(
      {{first, second}, scratch.path("out"), false, fs_services::ConflictMode::Overwrite}, run.tracker());
  faults.disarm();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_TRUE(met_in_flight);
  EXPECT_EQ(tree_of(scratch.path("out")), (Tree{{"first.txt", "1"}, {"second.txt", "2"}}));
}

}  // namespace
