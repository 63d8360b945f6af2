// Packing and unpacking through external archivers: the real 7-Zip, and a recording stand-in
// for RAR (which this machine does not ship) to check argument lists and exit statuses.
#include "fs_services/external_archiver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fs_services/archive_jobs.h"
#include "fs_services/archiver_detection.h"
#include "fs_services/transfer_fixtures.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::TrackedRun;
using test_support::tree_of;
using Lines = std::vector<std::string>;

// Without FM_TEST_TOOLS the result is a relative path, which holds only while the tests run from
// the folder above build-copy. Callers that link to it make it absolute first.
std::string stand_in_program() {
  const char* tools = std::getenv("FM_TEST_TOOLS");
  return std::string(tools != nullptr ? tools : "build-copy/tests") + "/archiver_stand_in";
}

// Puts a "rar" that records its calls first on PATH for the test's lifetime.
class ArchiverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(stand_in_program())) << "set FM_TEST_TOOLS to the folder of archiver_stand_in";
    old_path_ = std::getenv("PATH");
    bin_ = scratch_.make_folder("bin with space");
    // A relative link target is resolved from the link's own folder, not from the working
    // directory, so the fallback path of stand_in_program() would dangle without fs::absolute.
    fs::create_symlink(fs::absolute(stand_in_program()), bin_ + "/rar");
    setenv("PATH", (bin_ + ":" + old_path_).c_str(), 1);
    log_ = scratch_.path("calls.log");
    setenv("FM_STAND_IN_LOG", log_.c_str(), 1);
    unsetenv("FM_STAND_IN_EXIT");
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("FM_STAND_IN_LOG");
    unsetenv("FM_STAND_IN_EXIT");
    unsetenv("FM_STAND_IN_OUTPUT");
  }

  // The argument lists of the stand-in's calls, in order.
  std::vector<Lines> calls() const {
    // Each "--- call" line opens a new list and each line after it is one argument, so "--- call",
    // "x", "-y" reads as one call {"x", "-y"}. Lines before the first marker are dropped, as there
    // is no list to hold them.
    std::vector<Lines> found;
    std::istringstream log(read_file(log_));
    for (std::string line; std::getline(log, line);) {
      if (line == "--- call") {
        found.emplace_back();
      } else if (!found.empty()) {
        found.back().push_back(line);
      }
    }
    return found;
  }

  ScratchFolder scratch_;
  std::string old_path_, bin_, log_;
};

TEST_F(ArchiverTest, DetectionFindsTheArchiversOnPath) {
  const auto found = fs_services::detect_archivers();
  EXPECT_EQ(found.winrar, bin_ + "/rar");
  EXPECT_EQ(found.sevenzip, "/usr/bin/7zz");
  // Changing PATH inside one process and detecting again also shows that the first answer is not
  // remembered. TearDown puts the old value back.
  setenv("PATH", scratch_.path("empty").c_str(), 1);
  const auto none = fs_services::detect_archivers();
  EXPECT_EQ(none.winrar, std::nullopt);
  EXPECT_EQ(none.sevenzip, std::nullopt);
  // An archiver that was not found keeps its key with null; the key is not left out.
  EXPECT_EQ(Json(none).dump(), R"({"winrar":null,"sevenzip":null})");
}

TEST_F(ArchiverTest, SevenZipRoundTripKeepsNamesThatLookLikeSwitches) {
  scratch_.write("src/-r", "dash");
  scratch_.write("src/folder with space/-y.txt", "why");
  // 7-Zip reads an argument that begins with "@" as a list file, so this name checks that it is
  // packed as a file instead.
  const std::string loose = scratch_.write("src/@list", "at");
  // A name with a wildcard is taken literally: its neighbour matching the pattern stays out.
  const std::string starred = scratch_.write("loose/a*b", "star");
  scratch_.write("loose/aXb", "matches a*b as a pattern");
  // The archive and the destination folder "-dest" also begin with a dash, so each path position
  // is tried with a name that could pass for a switch.
  const std::string archive = scratch_.path("out/-t7z.7z");
  fs::create_directories(scratch_.path("out"));
  TrackedRun packing;
  auto packed = fs_services::create_archive_worker(
      {{scratch_.path("src/-r"), scratch_.path("src/folder with space"), loose, starred},
       archive,
       "7z",
       "/usr/bin/7zz"},
      packing.tracker());
  ASSERT_TRUE(packed) << packed.error().text;
  TrackedRun unpacking;
  auto unpacked =
      fs_services::extract_archive_worker(archive, scratch_.path("-dest"), "/usr/bin/7zz", unpacking.tracker());
  ASSERT_TRUE(unpacked) << unpacked.error().text;
  // The first three sources are all that src holds, and each lands at the top of the archive under
  // its own name, so the unpacked tree equals src plus "a*b". Comparing whole trees also catches
  // an extra "aXb".
  auto expected = tree_of(scratch_.path("src"));
  expected["a*b"] = "star";
  EXPECT_EQ(tree_of(scratch_.path("-dest")), expected);
  EXPECT_TRUE(packing.events().empty());
  EXPECT_TRUE(unpacking.events().empty());
}

TEST_F(ArchiverTest, SevenZipPackingOntoAnExistingNameKeepsItAndTakesTheNextFree) {
  const std::string archive = scratch_.write("photos.7z", "original bytes");
  TrackedRun run;
  // The archive is both the source and the requested destination, so writing in place would
  // destroy the input. The result has to go to "photos (2).7z" with the old file inside it.
  auto packed = fs_services::create_archive_worker({{archive}, archive, "7z", "/usr/bin/7zz"}, run.tracker());
  ASSERT_TRUE(packed) << packed.error().text;
  EXPECT_EQ(read_file(archive), "original bytes");
  ASSERT_TRUE(fs_services::extract_archive_worker(scratch_.path("photos (2).7z"), scratch_.path("check"),
                                                  "/usr/bin/7zz", run.tracker()));
  EXPECT_EQ(read_file(scratch_.path("check/photos.7z")), "original bytes");
  EXPECT_FALSE(test_support::has_partial_files(scratch_.root()));
}

// An archiver that ends with an error may have written an archive: it is never kept.
TEST_F(ArchiverTest, ArchiverThatFailsLeavesNoArchiveAndAnOldOneAsItWas) {
  const std::string source = scratch_.write("a.txt", "a");
  const std::string old_archive = scratch_.write("old.rar", "old bytes");
  setenv("FM_STAND_IN_EXIT", "2", 1);
  // One destination is free and the other taken, so the failure is checked both for a new archive
  // and for one that must survive.
  for (const std::string& dest : {scratch_.path("new.rar"), old_archive}) {
    TrackedRun run;
    auto packed = fs_services::create_archive_worker({{source}, dest, "rar", bin_ + "/rar"}, run.tracker());
    ASSERT_FALSE(packed);
    EXPECT_EQ(packed.error().text, "Archiver returned an error");
  }
  // Without this count, the checks for missing files below would also pass if the archiver had
  // never been started.
  ASSERT_EQ(calls().size(), 2u) << "the stand-in wrote its archive both times";
  EXPECT_EQ(read_file(old_archive), "old bytes");
  EXPECT_FALSE(fs::exists(scratch_.path("new.rar")));
  EXPECT_FALSE(fs::exists(scratch_.path("old (2).rar")));
  EXPECT_FALSE(test_support::has_partial_files(scratch_.root()));
}

TEST_F(ArchiverTest, RarGetsItsArgumentListsWithPathsAfterTheEndOfSwitches) {
  const std::string rar = bin_ + "/rar";
  const std::string a = scratch_.write("a.txt", "a");
  const std::string b = scratch_.make_folder("b");
  TrackedRun run;
  ASSERT_TRUE(fs_services::create_archive_worker({{a, b}, scratch_.path("x.rar"), "rar", rar}, run.tracker()));
  ASSERT_TRUE(fs_services::extract_archive_worker(scratch_.path("x.rar"), scratch_.path("out"), rar, run.tracker()));
  auto made = calls();
  ASSERT_EQ(made.size(), 2u);
  // The archive is built under a hidden name beside it that keeps its extension.
  ASSERT_EQ(made[0].size(), 7u);
  EXPECT_TRUE(made[0][4].starts_with(scratch_.path(".x.partial-")) && made[0][4].ends_with(".rar")) << made[0][4];
  // The hidden name has a part the test can't predict. Its start and ending were checked above, so
  // the final name is put in its place to let the whole list be compared at once.
  made[0][4] = scratch_.path("x.rar");
  const std::vector<Lines> expected = {
      {"a", "-ep1", "-r", "--", scratch_.path("x.rar"), a, b},
      {"x", "-y", "--", scratch_.path("x.rar"), scratch_.path("out") + "/"},
  };
  EXPECT_EQ(made, expected);
  EXPECT_TRUE(fs::is_directory(scratch_.path("out")));
}

TEST_F(ArchiverTest, TheDetectedProgramDecidesTheArgumentsNotItsFolderName) {
  // The folder name contains "7z" while the program is rar, so choosing the kind by searching the
  // whole path would pick 7-Zip's arguments.
  const std::string folder = scratch_.make_folder("7z-tools");
  fs::create_symlink(fs::absolute(stand_in_program()), folder + "/rar");
  setenv("PATH", (folder + ":" + old_path_).c_str(), 1);
  TrackedRun run;
  ASSERT_TRUE(fs_services::extract_archive_worker(scratch_.path("x.rar"), scratch_.path("out"), folder + "/rar",
                                                  run.tracker()));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0][0], "x");
  // This is the telling argument: both kinds begin with "x", but 7-Zip would have its "-o"
  // destination switch here.
  EXPECT_EQ(calls()[0][1], "-y");
}

// Status 1 is a warning: a packing run keeps its archive and names the warning; unpacking has
// no report for it.
TEST_F(ArchiverTest, ExitStatusDecidesSuccess) {
  const std::string rar = bin_ + "/rar";
  // Only one of the three lines is a warning. The output is the same for every status, so the
  // expected count of 1 for status 1 and 0 for status 0 shows that the status decides whether
  // warnings are reported.
  setenv("FM_STAND_IN_OUTPUT", "Adding a.txt\nWARNING: Cannot open b.txt\nDone\n", 1);
  struct Case {
    const char* status;
    // No value means that the run is expected to succeed.
    std::optional<std::string> packing_error, unpacking_error;
    std::uint64_t left_out;
  };
  const std::vector<Case> cases = {{"0", std::nullopt, std::nullopt, 0},
                                   {"1", std::nullopt, "Archiver returned an error", 1},
                                   {"255", "Archiver returned an error", "Archiver returned an error", 0}};
  for (const auto& [status, packing_error, unpacking_error, left_out] : cases) {
    setenv("FM_STAND_IN_EXIT", status, 1);
    // An archive left from the round before would push the next one to another free name, and the
    // path check below would fail.
    fs::remove(scratch_.path("x.rar"));
    TrackedRun run;
    auto packed = fs_services::create_archive_worker({{bin_}, scratch_.path("x.rar"), "rar", rar}, run.tracker());
    auto unpacked = fs_services::extract_archive_worker(scratch_.path("x.rar"), scratch_.path("o"), rar, run.tracker());
    // Success becomes an empty optional and failure its text, so one comparison covers both
    // outcomes.
    EXPECT_EQ(packed ? std::nullopt : std::optional(packed.error().text), packing_error) << status;
    EXPECT_EQ(unpacked ? std::nullopt : std::optional(unpacked.error().text), unpacking_error) << status;
    // A failed run holds no report to look at.
    if (!packed) continue;
    EXPECT_EQ(packed->path(), scratch_.path("x.rar")) << status;
    EXPECT_EQ(packed->left_out(), left_out) << status;
    if (left_out > 0) {
      EXPECT_EQ(packed->summary(), "warnings of the archiver that name no item: WARNING: Cannot open b.txt");
    }
  }
  unsetenv("FM_STAND_IN_OUTPUT");
}

TEST_F(ArchiverTest, RunsOnlyArchiversThatDetectionFinds) {
  const std::string elsewhere = scratch_.make_folder("elsewhere");
  // This copy works and has the right name, but its folder is not on PATH, so a check of the file
  // name alone would accept it.
  fs::copy_file(stand_in_program(), elsewhere + "/rar");
  for (const std::optional<std::string>& tool :
       {std::optional<std::string>(), std::optional<std::string>(elsewhere + "/rar"),
        std::optional<std::string>("/bin/sh"), std::optional<std::string>(scratch_.path("missing/7z.exe"))}) {
    TrackedRun run;
    auto packed = fs_services::create_archive_worker({{bin_}, scratch_.path("x.7z"), "7z", tool}, run.tracker());
    ASSERT_FALSE(packed);
    EXPECT_EQ(packed.error().text, "Archiver not available");
    auto unpacked = fs_services::extract_archive_worker(scratch_.path("x.7z"), scratch_.path("o"), tool, run.tracker());
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error().text, "Archiver not available");
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(fs::exists(scratch_.path("x.7z")));
}

TEST(ArchiverArguments, SevenZipTakesTheDestinationAsASwitchAndPathsAfterTheEnd) {
  using fs_services::ArchiverKind;
  // "-snl" stores symbolic links as links, and "-spd" turns off wildcard matching, which keeps a
  // name like "a*b" literal.
  EXPECT_EQ(fs_services::packing_arguments(ArchiverKind::SevenZip, "/a/x.7z", {"/s/1", "/s/2"}),
            (Lines{"a", "-snl", "-spd", "--", "/a/x.7z", "/s/1", "/s/2"}));
  // 7-Zip wants the destination joined to "-o", so it has to stand before the "--" that ends the
  // switches.
  EXPECT_EQ(fs_services::unpacking_arguments(ArchiverKind::SevenZip, "/a/x.7z", "/d"),
            (Lines{"x", "-o/d", "-y", "-spd", "--", "/a/x.7z"}));
  const std::string here = fs::current_path().string();
  // Relative paths are made absolute against the working directory, so "-x.rar" no longer begins
  // with a dash. The slash added to the destination marks it as a folder for RAR.
  EXPECT_EQ(fs_services::unpacking_arguments(ArchiverKind::WinRar, "-x.rar", "-d"),
            (Lines{"x", "-y", "--", here + "/-x.rar", here + "/-d/"}));
}

}  // namespace
