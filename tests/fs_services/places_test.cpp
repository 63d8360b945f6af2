// Drives and quick-access places from a throw-away home and the mount table's lines.
#include <gtest/gtest.h>

#include "fs_services/places.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/user_volumes.h"
#include "scoped_env.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScopedEnv;
using test_support::ScratchFolder;

// Checks the lists of places and drives offered to the user. The quick-access tests point HOME at
// a scratch folder and compare what get_quick_access answers; the mount tests hand lines to
// parse_mount_line, and one passes the parsed mounts on to user_volumes. The test of get_drives
// runs on the machine's own mounts, so it checks just the root's entry and the order of the rest.
TEST(QuickAccess, UserFoldersWithTheirNamesAndIcons) {
  ScratchFolder home;
  // One folder is given relative to $HOME and one outside it; those not mentioned fall back to
  // their usual names. No user folder is created in the scratch home, so they are listed without
  // having to exist.
  home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\nXDG_MUSIC_DIR=\"/srv/music\"\n");
  ScopedEnv home_env("HOME", home.root().c_str());
  // A value from the tester's own session would lead the lookup away from the scratch home's
  // .config.
  ScopedEnv config_env("XDG_CONFIG_HOME", nullptr);
  ScopedEnv cloud_env("OneDrive", nullptr);
  const auto items = fs_services::get_quick_access();
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"Рабочий стол", home.path("Desktop"), "desktop"},
      {"Загрузки", home.path("Downloads"), "download"},
      {"Документы", home.path("Документы"), "documents"},
      {"Изображения", home.path("Pictures"), "images"},
      {"Видео", home.path("Videos"), "video"},
      {"Музыка", "/srv/music", "music"},
      {"Домашняя", home.root(), "home"},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(std::tie(items[i].name, items[i].path, items[i].icon), expected[i]) << i;
  }
}

TEST(QuickAccess, CloudFolderOnlyWhenItExists) {
  ScratchFolder home;
  ScopedEnv home_env("HOME", home.root().c_str());
  {
    // The variable names a folder that was never made, so the count stays at seven.
    ScopedEnv cloud_env("OneDrive", home.path("deleted").c_str());
    EXPECT_EQ(fs_services::get_quick_access().size(), 7u);
  }
  const std::string cloud = home.make_folder("Cloud");
  ScopedEnv cloud_env("OneDrive", cloud.c_str());
  const auto items = fs_services::get_quick_access();
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items.back().name, "OneDrive");
  EXPECT_EQ(items.back().path, cloud);
  EXPECT_EQ(items.back().icon, "cloud");
}

TEST(Drives, RootFirstWithNoSizesMeasured) {
  const auto drives = fs_services::get_drives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(Json(drives.front()).dump(),
            R"json({"name":"Disk (/)","path":"/","total_space":0,"free_space":0,"drive_type":"local"})json");
  // Starts at 2 to compare the drives after the root among themselves; the strict comparison also
  // rules out a path listed twice.
  for (std::size_t i = 2; i < drives.size(); ++i) EXPECT_LT(drives[i - 1].path, drives[i].path);
}

TEST(MountTable, LinesWithOptionalFieldsAndEscapes) {
  platform::posix::Mount mount;
  ASSERT_TRUE(platform::posix::parse_mount_line(
      "36 35 8:17 / /media/user/My\\040Stick rw,nosuid shared:1 master:2 - vfat /dev/sdb1 rw,uid=1000", mount));
  EXPECT_EQ(mount.device, "8:17");
  EXPECT_EQ(mount.root, "/");
  EXPECT_EQ(mount.mount_point, "/media/user/My Stick");
  EXPECT_EQ(mount.fs_type, "vfat");
  EXPECT_EQ(mount.source, "/dev/sdb1");
  // No optional field stands before the dash here, where the first line had two.
  ASSERT_TRUE(platform::posix::parse_mount_line("25 23 0:23 /sub /mnt/bind rw - ext4 /dev/vda rw", mount));
  EXPECT_EQ(mount.root, "/sub");
  EXPECT_FALSE(platform::posix::parse_mount_line("25 23 0:23 / /x rw ext4 /dev/vda", mount));  // no separator
  EXPECT_TRUE(platform::posix::is_pseudo_file_system("proc"));
  EXPECT_FALSE(platform::posix::is_pseudo_file_system("ext4"));
}

// Left out are the system's own file systems, the images on loop devices, /boot, a folder of the
// root disk bound elsewhere (/home/user/data) and the second mount of device 8:17. The network
// share stays, although its device number starts with 0 like those of proc and tmpfs.
TEST(Drives, VolumesAUserSees) {
  const char* const lines[] = {
      "27 1 254:0 / / rw - ext4 /dev/vda rw",
      "21 27 0:20 / /proc rw - proc proc rw",
      "30 27 0:27 / /dev/shm rw - tmpfs tmpfs rw",
      "40 27 7:1 / /snap/core/100 ro - squashfs /dev/loop1 ro",
      "41 27 7:2 / /media/user/image ro - iso9660 /dev/loop2 ro",
      "50 27 8:17 / /media/user/USB\\040Stick rw - vfat /dev/sdb1 rw",
      "51 27 8:17 / /mnt/again rw - vfat /dev/sdb1 rw",
      "52 27 254:0 /home/user/data /mnt/bound rw - ext4 /dev/vda rw",
      "53 27 8:33 / /run/media/user/Backup rw - ext4 /dev/sdc1 rw",
      "54 27 0:50 / /mnt/share rw - cifs //server/share rw",
      "55 27 8:49 / /home/user/Disk2 rw - ext4 /dev/sdd1 rw",
      "56 27 8:50 / /boot rw - ext4 /dev/sdd2 rw",
      "57 27 0:51 / /mnt/sandbox ro - tmpfs some_tool ro",
  };
  std::vector<platform::posix::Mount> mounts;
  for (const char* line : lines) {
    platform::posix::Mount mount;
    ASSERT_TRUE(platform::posix::parse_mount_line(line, mount)) << line;
    mounts.push_back(mount);
  }
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& volume : platform::posix::user_volumes(mounts, std::string("/home/user"))) {
    shown.emplace_back(volume.name, volume.path);
  }
  // The root leads and the rest follow by path, not by mount order: Disk2 is mounted after the
  // stick yet comes before it. The other names are the last part of the mount point.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Disk (/)", "/"},
                                                                     {"Disk2", "/home/user/Disk2"},
                                                                     {"USB Stick", "/media/user/USB Stick"},
                                                                     {"share", "/mnt/share"},
                                                                     {"Backup", "/run/media/user/Backup"}}));
}

}  // namespace
