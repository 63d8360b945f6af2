// Archivers are found through their registry values when not at their fixed install paths;
// 7-Zip's value names its folder, and a folder without 7z.exe finds nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/archivers.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::win32::to_wide;

// A key of the user's registry, removed with its values afterwards.
class UserKey {
 public:
  explicit UserKey(const wchar_t* path) : path_(path) {
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr);
  }
  ~UserKey() {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_);
  }
  void set_text(const wchar_t* name, const std::string& text, DWORD type = REG_SZ) {
    const std::wstring wide = to_wide(text);
    RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
  void set_number(const wchar_t* name, DWORD number) {
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  }

 private:
  const wchar_t* path_;
  HKEY key_ = nullptr;
};

// One test, as the registry is shared by every test process of the prefix.
TEST(ArchiversWin, RegistryValuesNameTheExecutables) {
  const win32_test::Scratch scratch;
  const auto nothing = platform::archivers::find_installed();
  EXPECT_FALSE(nothing.winrar);
  EXPECT_FALSE(nothing.sevenzip);

  const std::string rar = scratch.write("WinRAR é.exe", "MZ");
  std::filesystem::create_directory(scratch.fs_path("7-Zip"));
  const std::string seven = scratch.write("7-Zip\\7z.exe", "MZ");
  UserKey winrar(L"SOFTWARE\\WinRAR");
  UserKey seven_zip(L"SOFTWARE\\7-Zip");
  winrar.set_number(L"exe64", 1);  // not text: the next value is asked
  winrar.set_text(L"exe32", rar, REG_EXPAND_SZ);
  seven_zip.set_text(L"Path64", scratch.path("absent"));  // names nothing: the next value is asked
  seven_zip.set_text(L"Path", scratch.path("7-Zip"));
  const auto installed = platform::archivers::find_installed();
  EXPECT_EQ(installed.winrar, rar);
  EXPECT_EQ(installed.sevenzip, seven);

  // A found folder without 7z.exe gives none; later values are not asked.
  seven_zip.set_text(L"Path64", scratch.path());
  EXPECT_FALSE(platform::archivers::find_installed().sevenzip);
}

}  // namespace
