// Drives are the letters of GetLogicalDrives, in order, named as the page shows them.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/drives.h"
#include "platform/win32/wide_text.h"

namespace {

// Walks the listed volumes once, taking each letter from the path and checking the name, the order
// and the drive's root against it. The list must not be empty and must contain C.
TEST(DrivesWin, EveryLetterIsAMountedRootInOrder) {
  const auto volumes = platform::drives::list_volumes();
  ASSERT_FALSE(volumes.empty());
  bool has_system_drive = false;
  // '@' comes just before 'A' in ASCII, so a drive A passes the strict comparison, which also
  // rejects a letter listed twice.
  char previous = '@';
  for (const auto& volume : volumes) {
    ASSERT_EQ(volume.path.size(), 3u) << volume.path;
    const char letter = volume.path[0];
    EXPECT_GT(letter, previous);
    previous = letter;
    EXPECT_EQ(volume.path.substr(1), ":\\");
    EXPECT_EQ(volume.name, std::string("Disk (") + letter + ":)");
    EXPECT_NE(GetDriveTypeW(platform::win32::to_wide(volume.path).c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR))
        << volume.path;
    has_system_drive = has_system_drive || letter == 'C';
  }
  EXPECT_TRUE(has_system_drive);
}

}  // namespace
