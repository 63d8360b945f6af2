// A copy killed outright (SIGKILL, no clean-up runs) where the file system has no unnamed
// files (refused through the seam, as on FAT or many FUSE file systems) leaves its hidden
// temporary behind. The next start clears it away from the record the copy kept of where it
// wrote, and the record with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "fs_services/transfer_records.h"
#include "platform/fault_injection.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using platform::fault_injection::Error;
using test_support::ScratchFolder;

struct KilledCopy {
  const char* label;
  const char* source;     // below src/
  const char* temporary;  // what the temporary's path holds
};

class RestartAfterAKilledCopy : public testing::TestWithParam<KilledCopy> {};

TEST_P(RestartAfterAKilledCopy, RemovesTheTemporaryItLeft) {
  const auto& killed = GetParam();
  ScratchFolder scratch;
  ScratchFolder records;
  const std::string big(4 * 1024 * 1024 + 1, 'b');
  scratch.write("src/tree/sub/small.txt", "small");
  scratch.write("src/tree/big.bin", big);
  scratch.write("src/big.bin", big);
  scratch.make_folder("dst");
  const pid_t child = fork();
  if (child == 0) {
    fs_services::keep_transfer_records_in(records.root());
    platform::fault_injection::inject({Call::CreateUnnamed, "", 0, 0, Error::Unsupported, {}});
    // Killed once the temporary holds its first chunk.
    platform::fault_injection::inject({Call::Write, killed.temporary, 1, 1, {}, [] { kill(getpid(), SIGKILL); }});
    test_support::TrackedRun run;
    const auto result = fs_services::run_transfer({{scratch.path(std::string("src/") + killed.source)},
                                                   scratch.path("dst"),
                                                   false,
                                                   fs_services::ConflictMode::Overwrite},
                                                  run.tracker());
    _exit(result ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed while writing";
  ASSERT_TRUE(test_support::has_partial_files(scratch.path("dst")));
  ASSERT_FALSE(fs::is_empty(records.root()));

  // The next start.
  fs_services::keep_transfer_records_in(records.root());
  fs_services::clear_after_ended_transfers();
  fs_services::keep_transfer_records_in({});
  EXPECT_FALSE(test_support::has_partial_files(scratch.path("dst")));
  EXPECT_TRUE(fs::is_empty(records.root()));
  EXPECT_TRUE(test_support::read_file(scratch.path("src/tree/big.bin")) == big);
}

INSTANTIATE_TEST_SUITE_P(InTheDestinationAndBelow, RestartAfterAKilledCopy,
                         testing::Values(KilledCopy{"FileIntoTheDestination", "big.bin", "dst/.big.bin.partial"},
                                         KilledCopy{"FolderCopiedInto", "tree", "dst/tree/.big.bin.partial"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A transfer that ends, however it ends, leaves no record.
TEST(TransferRecords, GoWithTheirTransfer) {
  ScratchFolder scratch;
  ScratchFolder records;
  scratch.write("src/tree/a.txt", "a");
  scratch.make_folder("dst");
  fs_services::keep_transfer_records_in(records.root());
  bool recorded = false;
  {
    // While the copy writes, its record is there.
    const auto number = platform::fault_injection::inject(
        {Call::Write, scratch.path("dst/"), 0, 1, {}, [&] { recorded = !fs::is_empty(records.root()); }});
    test_support::TrackedRun run;
    EXPECT_TRUE(fs_services::run_transfer(
        {{scratch.path("src/tree")}, scratch.path("dst"), false, fs_services::ConflictMode::Overwrite}, run.tracker()));
    EXPECT_EQ(platform::fault_injection::fired(number), 1u);
    platform::fault_injection::clear();
  }
  fs_services::keep_transfer_records_in({});
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(fs::is_empty(records.root()));
}

}  // namespace
