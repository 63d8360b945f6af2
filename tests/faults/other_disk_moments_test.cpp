// The moments on the disks of sticks and memory cards that a test cannot wait for unaided,
// brought about through the fault seam on a real image: another claim of a name between the
// check and the rename, and the stick pulled out between a move's copy and its removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "fs_services/transfer_engine.h"
#include "fs_services/transfer_fixtures.h"
#include "platform/file_ops.h"
#include "support/disk_image.h"
#include "support/fault_scope.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::fault_injection::Call;
using test_support::DiskDriver;
using test_support::DiskFormat;
using test_support::DiskKind;
using test_support::FaultScope;
using test_support::read_file;

class DiskMoment : public test_support::OnDisk {
 protected:
  std::string on_disk(const std::string& name) const { return root() + "/" + name; }
};

// Disks with neither a no-replace rename nor hard links.
using NoHardLinks = DiskMoment;

// Two claims of one name where the disk has neither a no-replace rename nor hard links: the
// second comes just before the first renames onto the name. One wins; the other is told the
// name is taken and keeps its file.
TEST_P(NoHardLinks, TwoClaimsOfOneNameNeverBothWin) {
  const std::string first = on_disk("first.tmp");
  const std::string second = on_disk("second.tmp");
  const std::string claimed = on_disk("claimed.txt");
  std::ofstream(first) << "first";
  std::ofstream(second) << "second";
  std::optional<Result<void>> second_claim;
  FaultScope faults;
  // The first rename the claim makes is the one the disk refuses for its no-replace flag.
  faults.inject(
      {Call::Rename, "claimed.txt", 1, 1, {}, [&] { second_claim = platform::rename_no_replace(second, claimed); }});
  const auto first_claim = platform::rename_no_replace(first, claimed);
  faults.disarm();
  ASSERT_TRUE(first_claim) << first_claim.error().text;
  ASSERT_TRUE(second_claim);
  EXPECT_FALSE(*second_claim);
  EXPECT_EQ(read_file(claimed), "first");
  EXPECT_EQ(read_file(second), "second");
  EXPECT_FALSE(fs::exists(first));
}

// The kernel's drivers rename without replacing; NTFS's claims a name with a hard link.
INSTANTIATE_TEST_SUITE_P(Disks, NoHardLinks, testing::ValuesIn(test_support::disk_kinds_where([](const DiskKind& kind) {
                           return kind.driver == DiskDriver::Fuse && kind.format != DiskFormat::Ntfs;
                         })),
                         [](const auto& info) { return std::string(info.param.label); });

// A move from the stick whose stick is pulled out once the copy is in: the answer says the
// source could not be removed, and the copy is whole.
TEST_P(DiskMoment, MoveWhoseDiskIsTakenOutSaysSo) {
  test_support::ScratchFolder home;
  std::ofstream(on_disk("doc.txt")) << "doc";
  test_support::TrackedRun run;
  FaultScope faults;
  faults.inject({Call::Remove, "doc.txt", 0, 1, {}, [&] { disk().take_out(); }});
  const auto moved = fs_services::run_transfer({{on_disk("doc.txt")}, home.root(), true}, run.tracker());
  faults.disarm();
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().text, "copied, but the source could not be removed: the disk was removed");
  EXPECT_EQ(read_file(home.path("doc.txt")), "doc");
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskMoment, testing::ValuesIn(test_support::disk_kinds()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
