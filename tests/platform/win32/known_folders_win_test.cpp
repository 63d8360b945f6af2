// Known folders come from the shell (SHGetKnownFolderPath) and the temporary folder from
// GetTempPathW, as absolute drive-letter paths.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/known_folders.h"
#include "platform/win32/wide_text.h"

namespace {

using platform::known_folders::Folder;

// Checks known folders against one another and against the system: user folders must lie below the
// profile, roaming data must equal the APPDATA variable, and the temporary path must name an
// existing folder. The helper wants a letter, a colon and a backslash, so "C:\" passes and "C:"
// does not.
bool is_absolute_drive_path(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

TEST(KnownFoldersWin, UserFoldersLieInTheProfile) {
  const auto profile = platform::known_folders::path_of(Folder::Profile);
  ASSERT_TRUE(profile);
  ASSERT_TRUE(is_absolute_drive_path(*profile)) << *profile;
  for (const Folder folder : {Folder::RoamingAppData, Folder::Desktop, Folder::Downloads, Folder::Documents,
                              Folder::Pictures, Folder::Videos, Folder::Music}) {
    const auto path = platform::known_folders::path_of(folder);
    ASSERT_TRUE(path) << static_cast<int>(folder);
    // The added backslash keeps a sibling out: "C:\Users\me2" starts with "C:\Users\me" but does
    // not lie in it.
    EXPECT_TRUE(path->starts_with(*profile + "\\")) << *path;
  }
}

TEST(KnownFoldersWin, RoamingDataIsTheShellsAppDataFolder) {
  const auto roaming = platform::known_folders::path_of(Folder::RoamingAppData);
  ASSERT_TRUE(roaming);
  wchar_t expected[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", expected, MAX_PATH), 0u);
  EXPECT_EQ(*roaming, platform::win32::to_utf8(expected));
}

TEST(KnownFoldersWin, TempIsAnExistingFolderWithoutTrailingSeparator) {
  const std::string temp = platform::known_folders::temp_dir();
  ASSERT_TRUE(is_absolute_drive_path(temp)) << temp;
  // GetTempPathW ends its path with a backslash, so temp_dir must have taken it off.
  EXPECT_NE(temp.back(), '\\');
  const DWORD attributes = GetFileAttributesW(platform::win32::to_wide(temp).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
