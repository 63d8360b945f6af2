// Names longer than 255 bytes, which exFAT and NTFS hold (they count 255 UTF-16 units): every
// command acts on what a listing of such a disk shows, and a name too long for the disk is
// refused in the words of the early length refusals, with the folder's limit.
#include <gtest/gtest.h>

#include "fs_services/commands.h"
#include "scoped_env.h"
#include "support/command_harness.h"
#include "support/listing_records.h"
#include "support/disk_image.h"
#include "support/scratch_folder.h"

namespace {

using test_support::CommandHarness;
using test_support::exists_no_follow;
using test_support::read_file;
using test_support::ScratchFolder;

void add_file_commands(dispatch::CommandTable& table) {
  fs_services::add_file_system_commands(table);
  fs_services::add_transfer_commands(table);
  fs_services::add_viewing_commands(table);
}

// 200 characters in 357 bytes: 157 Cyrillic letters of two bytes each, then 43 of one.
const std::string long_name = [] {
  std::string name;
  for (int i = 0; i < 157; ++i) name += "ж";
  return name + std::string(39, 'a') + ".txt";
}();

class LongNames : public test_support::OnDisk {
 protected:
  // `content` under the long name in `folder` on the disk; answers the file's path.
  std::string long_named_file(const std::string& folder, const std::string& content) {
    return disk().write(folder + "/" + long_name, content);
  }

  Json call(const std::string& name, const Json& args) {
    const auto answer = harness.call(name, args);
    EXPECT_TRUE(answer.ok) << name << ": " << answer.error;
    return answer.value;
  }

  ScratchFolder scratch;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", scratch.path("data").c_str()};
  CommandHarness harness{test_support::table_of(add_file_commands)};
};

TEST_P(LongNames, EveryCommandActsOnANameTheListingShows) {
  ASSERT_EQ(long_name.size(), 357u);
  const std::string listed = long_named_file("listed", "x");
  const Json records =
      test_support::listing_records(call("read_directory", Json{{"path", root() + "/listed"}, {"showHidden", false}}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["path"], listed);

  const std::string binned = long_named_file("binned", "to the bin");
  call("delete_items", Json{{"paths", {binned}}, {"toTrash", true}});
  EXPECT_FALSE(exists_no_follow(binned));
  EXPECT_EQ(read_file(root() + "/.Trash-0/files/" + long_name), "to the bin");

  const std::string deleted = long_named_file("deleted", "gone");
  call("delete_items", Json{{"paths", {deleted}}, {"toTrash", false}});
  EXPECT_FALSE(exists_no_follow(deleted));

  const std::string renamed = long_named_file("renamed", "renamed");
  EXPECT_EQ(call("rename_item", Json{{"oldPath", renamed}, {"newName", "short.txt"}}), root() + "/renamed/short.txt");
  EXPECT_EQ(read_file(root() + "/renamed/short.txt"), "renamed");
  // And back: the long name reaches the disk, which holds it.
  call("rename_item", Json{{"oldPath", root() + "/renamed/short.txt"}, {"newName", long_name}});
  EXPECT_EQ(read_file(renamed), "renamed");

  const std::string moved = long_named_file("moved", "moved");
  call("transfer_items", Json{{"opId", "long-move"},
                              {"sources", {moved}},
                              {"destination", disk().make_folder("arrived")},
                              {"isMove", true},
                              {"conflict", "skip"}});
  EXPECT_FALSE(exists_no_follow(moved));
  EXPECT_EQ(read_file(root() + "/arrived/" + long_name), "moved");

  const Json preview = call("get_file_content_preview", Json{{"path", listed}, {"maxBytes", 100}});
  EXPECT_EQ(preview["text"], "x");
}

TEST_P(LongNames, ANameLongerThanTheDiskTakesIsRefusedWithItsLimit) {
  const std::string kept = disk().write("kept.txt", "kept");
  const std::string too_long(300, 'k');
  const auto answer = harness.call("rename_item", Json{{"oldPath", kept}, {"newName", too_long}});
  EXPECT_EQ(answer.error, "Cannot rename: too long: a name of 300 bytes, beyond the 255 this folder takes: `" +
                              std::string(200, 'k') + "\u2026`");
  EXPECT_EQ(read_file(kept), "kept");
}

// The disks that count a name's 255 in UTF-16 units, not bytes.
INSTANTIATE_TEST_SUITE_P(Disks, LongNames,
                         ::testing::ValuesIn(test_support::disk_kinds_where([](const test_support::DiskKind& kind) {
                           return kind.format != test_support::DiskFormat::Fat32;
                         })),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
