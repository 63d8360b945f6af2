// Sending to the trash and restoring from it, in the layout other desktop programs share:
// the home trash under XDG_DATA_HOME and the per-volume trash of another device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "fs_services/item_commands.h"
#include "platform/trash.h"
#include "scoped_env.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;
using test_support::exists_no_follow;
using test_support::read_file;

class HomeTrash : public ::testing::Test {
 protected:
  std::string trash(const std::string& relative) const { return scratch.path("data/Trash/" + relative); }

  ScratchFolder scratch;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", scratch.path("data").c_str()};
};

TEST_F(HomeTrash, SendListsInInfoAndRestores) {
  const std::string file = scratch.write("docs/a b%ё.txt", "content");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_EQ(read_file(trash("files/a b%ё.txt")), "content");
  const std::string info = read_file(trash("info/a b%ё.txt.trashinfo"));
  const std::regex shape("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(info, parts, shape)) << info;
  EXPECT_EQ(parts[1].str(), scratch.root() + "/docs/a%20b%25%D1%91.txt");

  auto listed = platform::trash::list();
  ASSERT_TRUE(listed);
  ASSERT_FALSE(listed->empty());
  EXPECT_EQ(listed->back().name, "a b%ё.txt");
  EXPECT_EQ(listed->back().original_path, file);

  ASSERT_TRUE(fs_services::restore_from_trash({"a b%ё.txt"}));
  EXPECT_EQ(read_file(file), "content");
  EXPECT_FALSE(exists_no_follow(trash("info/a b%ё.txt.trashinfo")));
  EXPECT_FALSE(exists_no_follow(trash("files/a b%ё.txt")));
}

TEST_F(HomeTrash, FoldersTravelWhole) {
  scratch.write("box/inner/x", "x");
  ASSERT_TRUE(fs_services::delete_items({scratch.path("box")}, true));
  EXPECT_EQ(read_file(trash("files/box/inner/x")), "x");
  ASSERT_TRUE(fs_services::restore_from_trash({"box"}));
  EXPECT_EQ(read_file(scratch.path("box/inner/x")), "x");
}

TEST_F(HomeTrash, RestoreNeverOverwrites) {
  const std::string file = scratch.write("a.txt", "trashed");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  scratch.write("a.txt", "newer");
  auto restored = fs_services::restore_from_trash({"a.txt"});
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error(), "Cannot restore: " + file + ": File exists (os error 17)");
  EXPECT_EQ(read_file(file), "newer");
  EXPECT_EQ(read_file(trash("files/a.txt")), "trashed");
}

TEST_F(HomeTrash, LaterDeletionOfANameWins) {
  const std::string file = scratch.write("a.txt", "first");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  scratch.write("a.txt", "second");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_TRUE(exists_no_follow(trash("files/a.txt.2")));
  ASSERT_TRUE(fs_services::restore_from_trash({"a.txt", "a.txt"}));
  EXPECT_EQ(read_file(file), "second");
  EXPECT_EQ(read_file(trash("files/a.txt")), "first");
}

TEST_F(HomeTrash, OriginalPathPicksThatItemAmongItsNamesakes) {
  const std::string older = scratch.write("one/a.txt", "from one");
  ASSERT_TRUE(fs_services::delete_items({older}, true));
  const std::string newer = scratch.write("two/a.txt", "from two");
  ASSERT_TRUE(fs_services::delete_items({newer}, true));
  ASSERT_TRUE(fs_services::restore_from_trash({"a.txt"}, std::vector<std::string>{older}));
  EXPECT_EQ(read_file(older), "from one");
  EXPECT_FALSE(exists_no_follow(newer));
  auto elsewhere = fs_services::restore_from_trash({"a.txt"}, std::vector<std::string>{scratch.path("three/a.txt")});
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error(), "Cannot restore: Not in the trash");
}

TEST_F(HomeTrash, RestoreOfNoKnownNameFails) {
  scratch.write("other.txt");
  ASSERT_TRUE(fs_services::delete_items({scratch.path("other.txt")}, true));
  auto restored = fs_services::restore_from_trash({"never-deleted.txt"});
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error(), "Cannot restore: Not in the trash");
  EXPECT_TRUE(exists_no_follow(trash("files/other.txt")));
}

TEST_F(HomeTrash, RestoresWhatAnotherProgramTrashed) {
  // As another file manager leaves it: files/NAME and info/NAME.trashinfo.
  scratch.write("data/Trash/files/report.odt", "theirs");
  scratch.write("data/Trash/info/report.odt.trashinfo",
               "[Trash Info]\nPath=" + scratch.root() + "/gone/report%2Eodt\nDeletionDate=2024-03-05T10:00:00\n");
  ASSERT_TRUE(fs_services::restore_from_trash({"report.odt"}));
  EXPECT_EQ(read_file(scratch.path("gone/report.odt")), "theirs");  // missing parent folder made again
}

// The trash of a second device: /dev/shm is another file system than /tmp here. The volume's
// trash folders are shared, so these tests take turns (test programs may run side by side).
class VolumeTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = open("/dev/shm/.fs-volume-trash-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    struct stat here {}, there {};
    stat(home.root().c_str(), &here);
    stat("/dev/shm", &there);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the same device";
    if (exists_no_follow(own_trash)) GTEST_SKIP() << own_trash << " is in use";
    if (exists_no_follow("/dev/shm/.Trash")) GTEST_SKIP() << "/dev/shm/.Trash is in use";
  }
  void TearDown() override {
    if (!IsSkipped()) {
      std::error_code ignored;
      std::filesystem::remove_all(own_trash, ignored);
      std::filesystem::remove_all("/dev/shm/.Trash", ignored);
    }
    if (lock_ >= 0) close(lock_);
  }

  int lock_ = -1;
  ScratchFolder home;
  test_support::ScopedEnv data_home{"XDG_DATA_HOME", home.path("data").c_str()};
  ScratchFolder volume{"/dev/shm"};
  const std::string own_trash = "/dev/shm/.Trash-" + std::to_string(getuid());
};

TEST_F(VolumeTrash, ItemsStayOnTheirVolume) {
  const std::string file = volume.write("v.txt", "on shm");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_EQ(read_file(own_trash + "/files/v.txt"), "on shm");
  const std::string relative = volume.root().substr(std::string("/dev/shm/").size()) + "/v.txt";
  EXPECT_NE(read_file(own_trash + "/info/v.txt.trashinfo").find("\nPath=" + relative + "\n"), std::string::npos);
  EXPECT_FALSE(exists_no_follow(home.path("data/Trash/files/v.txt")));
  ASSERT_TRUE(fs_services::restore_from_trash({"v.txt"}));
  EXPECT_EQ(read_file(file), "on shm");
}

TEST_F(VolumeTrash, StickySharedTrashIsUsedFirst) {
  ASSERT_EQ(mkdir("/dev/shm/.Trash", 01777), 0);
  chmod("/dev/shm/.Trash", 01777);
  const std::string file = volume.write("s.txt", "shared");
  ASSERT_TRUE(fs_services::delete_items({file}, true));
  EXPECT_EQ(read_file("/dev/shm/.Trash/" + std::to_string(getuid()) + "/files/s.txt"), "shared");
  EXPECT_FALSE(exists_no_follow(own_trash));
  ASSERT_TRUE(fs_services::restore_from_trash({"s.txt"}));
  EXPECT_EQ(read_file(file), "shared");
}

TEST_F(VolumeTrash, AVolumesTopFolderStaysPut) {
  auto sent = fs_services::delete_items({"/dev/shm"}, true);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "Cannot move to trash: Device or resource busy (os error 16)");
  EXPECT_TRUE(std::filesystem::is_directory("/dev/shm"));
}

TEST_F(VolumeTrash, NoTrashMeansNoDelete) {
  // A file where the volume's trash folder would go: no trash can be had there.
  { std::ofstream(own_trash) << "not a folder"; }
  const std::string file = volume.write("keep.txt", "still here");
  auto sent = fs_services::delete_items({file}, true);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "Cannot move to trash: No trash on this volume: " + own_trash + ": Operation not permitted (os error 1)");
  EXPECT_EQ(read_file(file), "still here");
}

}  // namespace
