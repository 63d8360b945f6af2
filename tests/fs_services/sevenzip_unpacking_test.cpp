// Unpacking through the real 7-Zip: the links it refuses are named, no empty file is left in
// their place, and what 7-Zip dated stays dated so.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs_services/archive_tools.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using fs_services::LeftOutReason;
using test_support::mtime_of;
using test_support::run_in;
using test_support::ScratchFolder;
using test_support::tree_of;
using test_support::unpack;
using Tree = std::map<std::string, std::string>;

std::string sevenzip() { return run_in("/", "command -v 7zz | tr -d '\\n'"); }

TEST(SevenZipUnpacking, RefusedLinksAreNamedAndLeaveNoEmptyFile) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.make_folder("src/d");
  fs::create_symlink("../a.txt", scratch.path("src/d/uplink"));
  fs::create_symlink("../../outside.txt", scratch.path("src/up"));
  fs::create_symlink("a.txt", scratch.path("src/link"));
  run_in(scratch.root(), "7zz a -snl -bso0 t.7z src");

  auto unpacked = unpack(scratch.path("t.7z"), scratch.path("out"), sevenzip());
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")),
            (Tree{{"src", "<dir>"}, {"src/a.txt", "a"}, {"src/d", "<dir>"}, {"src/link", "-> a.txt"}}));
  auto refused = unpacked->names(LeftOutReason::RefusedLink);
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"src/d/uplink", "src/up"}));
  EXPECT_EQ(unpacked->left_out(), 2u);
}

// 7-Zip re-points a link to an absolute path into the folder: the archive's link pointed
// outside, so it is taken away and named as zips name such links; links within stay.
TEST(SevenZipUnpacking, LinksToAbsolutePathsAreNamedNotRepointed) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.make_folder("src/d");
  fs::create_symlink("/etc/passwd", scratch.path("src/passwd"));
  fs::create_symlink(scratch.path("src/a.txt"), scratch.path("src/d/back"));
  fs::create_symlink("../a.txt", scratch.path("src/d/up"));
  fs::create_symlink("a.txt", scratch.path("src/link"));
  run_in(scratch.root(), "7zz a -snl -bso0 t.7z src");

  auto unpacked = unpack(scratch.path("t.7z"), scratch.path("out"), sevenzip());
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(tree_of(scratch.path("out")),
            (Tree{{"src", "<dir>"}, {"src/a.txt", "a"}, {"src/d", "<dir>"}, {"src/link", "-> a.txt"}}));
  auto outside = unpacked->names(LeftOutReason::LinkOutside);
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"src/d/back", "src/passwd"}));
  EXPECT_EQ(unpacked->names(LeftOutReason::RefusedLink), (std::vector<std::string>{"src/d/up"}));
}

// Taking away the empty file of a refused link leaves its folder with the date 7-Zip gave it.
TEST(SevenZipUnpacking, FoldersKeepTheDatesSevenZipGaveThem) {
  ScratchFolder scratch;
  scratch.write("src/a.txt", "a");
  scratch.make_folder("src/d");
  fs::create_symlink("../../outside.txt", scratch.path("src/d/up"));
  fs::create_symlink("../../outside.txt", scratch.path("src/up"));
  const std::map<std::string, long> dates = {{"src", 1643861106}, {"src/d", 1646539506}, {"src/a.txt", 1714979290}};
  for (const auto& [name, seconds] : dates) test_support::set_mtime(scratch.path(name), seconds);
  run_in(scratch.root(), "7zz a -snl -bso0 t.7z src");

  auto unpacked = unpack(scratch.path("t.7z"), scratch.path("out"), sevenzip());
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  EXPECT_EQ(unpacked->names(LeftOutReason::RefusedLink).size(), 2u);
  for (const auto& [name, seconds] : dates) EXPECT_EQ(mtime_of(scratch.path("out/" + name)), seconds) << name;
}

// A link, then a file below it: 7-Zip writes nothing through the link and fails the entry. The
// answer names that entry, and nothing of the run stays, neither the folder made for it nor the
// link (which 7-Zip re-points into the folder when its target is absolute).
TEST(SevenZipUnpacking, AnEntryBehindALinkFailsTheRunByNameAndLeavesNothing) {
  for (const bool absolute : {false, true}) {
    ScratchFolder scratch;
    scratch.make_folder("victim");
    scratch.make_folder("first/sub");
    fs::create_symlink(absolute ? scratch.path("victim") : "sub", scratch.path("first/in"));
    scratch.write("second/in/through.txt", "through");
    run_in(scratch.root(),
           "cd first && 7zz a -snl -bso0 ../t.7z sub in && cd ../second && 7zz a -bso0 ../t.7z in/through.txt");

    auto unpacked = unpack(scratch.path("t.7z"), scratch.path("out/t"), sevenzip());
    ASSERT_FALSE(unpacked) << absolute;
    EXPECT_EQ(unpacked.error().text,
              "Archiver returned an error: in/through.txt would have gone through a link of the archive")
        << absolute;
    EXPECT_FALSE(fs::exists(scratch.path("out"))) << absolute;
    EXPECT_TRUE(fs::is_empty(scratch.path("victim"))) << absolute;
  }
}

// Other errors still fail the run.
TEST(SevenZipUnpacking, ADamagedArchiveStillFails) {
  ScratchFolder scratch;
  scratch.write("a.txt", std::string(4096, 'a'));
  run_in(scratch.root(), "7zz a -bso0 t.7z a.txt && truncate -s 60 t.7z");
  auto unpacked = unpack(scratch.path("t.7z"), scratch.path("out"), sevenzip());
  ASSERT_FALSE(unpacked);
  EXPECT_EQ(unpacked.error().text, "Archiver returned an error");
}

}  // namespace
