// Temporaries that a killed copy left behind: ours of an ended writer go, everything else stays.
#include "fs_services/abandoned_temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/transfer_fixtures.h"
#include "platform/dir_listing.h"
#include "platform/temporary_name.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// Where field `field` (0 for the machine tag) of `name` begins and ends; such a name is
// ".NAME.partial-MACHINE-BOOT-ID-STARTED-RANDOM".
std::pair<std::size_t, std::size_t> field_span(const std::string& name, int field) {
  std::size_t start = name.rfind(".partial-") + 9;
  for (int i = 0; i < field; ++i) start = name.find('-', start) + 1;
  return {start, name.find('-', start)};
}

// `name` with field `field` replaced by `value`.
std::string with_field(const std::string& name, int field, const std::string& value) {
  const auto [start, end] = field_span(name, field);
  return name.substr(0, start) + value + name.substr(end);
}

// `name` with another value in the tag field `field`.
std::string with_other_tag(const std::string& name, int field) {
  const auto [start, end] = field_span(name, field);
  std::string tag = name.substr(start, end - start);
  tag[0] = tag[0] == '0' ? '1' : '0';
  return with_field(name, field, tag);
}

TEST(AbandonedTemporaries, OnlyThoseOfAnEndedWriterAreRemoved) {
  ScratchFolder scratch;
  const std::string target = scratch.path("report.pdf");
  const std::string ended = fs::path(test_support::temporary_of_ended_writer(target)).filename().string();
  const std::string live = fs::path(platform::temporary_path_for(target)).filename().string();
  const std::vector<std::string> removed = {
      ended,
      // A writer of this machine's earlier boot: a power cut.
      with_other_tag(live, 1),
  };
  // A folder under the name of an ended writer's temporary.
  const std::string folder = fs::path(test_support::temporary_of_ended_writer(scratch.path("sub"))).filename().string();
  fs::remove(scratch.path(folder));
  scratch.make_folder(folder);
  const std::vector<std::string> kept = {
      live,
      folder,
      // The ended writer's, had it run on another machine writing to the same folder.
      with_other_tag(ended, 0),
      // Names that only look like ours.
      ".report.pdf.partial-k3x9a0qe",
      ended.substr(1),
      ended + "x",
      ended.substr(ended.rfind(".partial-")),
      with_field(ended, 2, "x"),
  };
  for (const auto& name : removed) scratch.write(name, "half");
  for (const auto& name : kept) {
    if (name != folder) scratch.write(name, "kept");
  }

  fs_services::remove_abandoned_temporaries(scratch.root());
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(scratch.path(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(scratch.path(name))) << name;
}

// Another boot id alone is no proof in a folder that other machines may write: a clone of this
// machine has the same identity and a boot of its own.
TEST(AbandonedTemporaries, ACloneMayStillBeWritingAFolderOthersShare) {
  ScratchFolder scratch;
  const std::string target = scratch.path("big.bin");
  const std::string live = fs::path(platform::temporary_path_for(target)).filename().string();
  const std::string ended = fs::path(test_support::temporary_of_ended_writer(target)).filename().string();
  const std::string earlier_boot = with_other_tag(live, 1);
  const std::string other_machine = with_other_tag(ended, 0);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto day_old = now - platform::kCloneGrace - std::chrono::minutes(1);
  struct Case {
    std::string name;
    bool shared;
    std::chrono::sys_seconds modified;
    bool abandoned;
  };
  const Case cases[] = {
      {earlier_boot, false, now, true},       {earlier_boot, true, now, false},
      {earlier_boot, true, day_old, true},    {ended, true, now, true},
      {live, true, day_old, false},           {other_machine, true, day_old, false},
      {other_machine, false, day_old, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_abandoned_temporary(c.name, {c.shared, c.modified}), c.abandoned)
        << c.name << (c.shared ? " shared" : " local") << (c.modified == now ? " fresh" : " day old");
  }
}

TEST(AbandonedTemporaries, MemoryIsThisMachinesAlone) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
  auto shm = platform::Directory::open("/dev/shm");
  ASSERT_TRUE(shm) << shm.error().text;
  EXPECT_FALSE(shm->may_be_shared());
}

}  // namespace
