// The icon switch on Wine: the program's own shortcuts in the prefix's Start menu, taskbar pins
// and desktops point at the variant's icon file beside the program; shortcuts of other programs,
// other names and sub-folders stay as they were; the icon cache tool (the argument recorder in
// the system folder) is started with "-show".
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <filesystem>

#include "install/app_icon.h"
#include "platform/known_folders.h"
#include "platform/win32/com_session.h"
#include "platform/win32/wide_text.h"
#include "support/fake_shell.h"
#include "child_role.h"
#include "system_stand_in.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::ComPtr;
using platform::win32::to_utf8;
using platform::win32::to_wide;

// What a test compares of a shortcut file. Equality covers all five fields, so one check proves
// both that the icon changed and that target, arguments and description survived the rewrite. The
// index starts at -1, so a link that was never read cannot equal an expected one with index 0.
struct Link {
  std::wstring target;
  std::wstring arguments;
  std::wstring description;
  std::wstring icon;
  int icon_index = -1;
  bool operator==(const Link&) const = default;
};

// `id` must be the IID of `T`: the cast to `void**` hides a mismatch from the compiler. Both
// callers ask a shell link for IPersistFile, which it implements.
template <typename T>
ComPtr<T> query(IUnknown* object, REFIID id) {
  T* found = nullptr;
  object->QueryInterface(id, reinterpret_cast<void**>(&found));
  return ComPtr<T>(found);
}

ComPtr<IShellLinkW> new_link() {
  IShellLinkW* link = nullptr;
  CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
  return ComPtr<IShellLinkW>(link);
}

// Sets no icon, so a shortcut nobody touched reads back with an empty icon path. The quoted
// argument and the accented letter are there to show damage if the code under test rebuilds the
// link instead of changing it in place. A failed ASSERT leaves this helper but not the calling
// test.
void write_link(const fs::path& at, const std::wstring& target) {
  fs::create_directories(at.parent_path());
  auto link = new_link();
  ASSERT_TRUE(link);
  link->SetPath(target.c_str());
  link->SetArguments(L"--flag \"x y\"");
  link->SetDescription(L"désc");
  ASSERT_EQ(query<IPersistFile>(link.get(), IID_IPersistFile)->Save(at.c_str(), TRUE), S_OK) << at;
}

Link read_link(const fs::path& at) {
  auto link = new_link();
  Link read;
  // IPersistFile is another face of the same object, so after the load the getters on `link`
  // answer from the file. A file that does not load gives the default Link.
  if (FAILED(query<IPersistFile>(link.get(), IID_IPersistFile)->Load(at.c_str(), STGM_READ))) return read;
  wchar_t text[MAX_PATH] = {};
  link->GetPath(text, MAX_PATH, nullptr, 0);
  read.target = text;
  link->GetArguments(text, MAX_PATH);
  read.arguments = text;
  link->GetDescription(text, MAX_PATH);
  read.description = text;
  link->GetIconLocation(text, MAX_PATH, &read.icon_index);
  read.icon = text;
  return read;
}

fs::path known(platform::known_folders::Folder folder) {
  // A folder that cannot be found does not stop the test here; it goes on with a path under
  // C:\missing.
  return fs::u8path(platform::known_folders::path_of(folder).value_or("C:\\missing"));
}
fs::path environment(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  // The length returned leaves out the NUL. An unset variable gives 0, hence an empty path, and
  // the uninitialised buffer is not read.
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return fs::path(std::wstring(value, length));
}

// The order of the members matters. COM is started first and ended last, around all use of shell
// links, and the scratch folder exists before the recording that names a file in it.
class AppIconWin : public ::testing::Test {
 protected:
  AppIconWin()
      : exe_(win32_test::own_program()),
        start_menu_(known(platform::known_folders::Folder::RoamingAppData) /
                    L"Microsoft\\Windows\\Start Menu\\Programs"),
        recording_(scratch_) {}
  ~AppIconWin() override {
    std::error_code ignored;
    // Files and folders go the same way, and one that is already gone is no error.
    for (const auto& made : made_) fs::remove_all(made, ignored);
  }

  // Returns the path so that the arrays of shortcuts can be filled and written in one step, while
  // the clean-up list grows alongside.
  fs::path link_at(const fs::path& path, const std::wstring& target) {
    write_link(path, target);
    made_.push_back(path);
    return path;
  }
  // The running test program plays the installed program, so the icons are expected in the "icons"
  // folder next to it.
  std::wstring icon_file(const char* name) const { return (fs::path(exe_).parent_path() / L"icons" / name).wstring(); }

  platform::win32::ComSession com_;
  std::wstring exe_;
  fs::path start_menu_;
  win32_test::Scratch scratch_;
  win32_test::Recording recording_;
  std::vector<fs::path> made_;
};

TEST_F(AppIconWin, OurShortcutsInTheListedFoldersGetTheVariantsIconFile) {
  win32_test::SystemStandIn ie4uinit(L"ie4uinit.exe");
  const fs::path desktop = known(platform::known_folders::Folder::Desktop);
  const fs::path all_users = environment(L"ProgramData") / L"Microsoft\\Windows\\Start Menu\\Programs";
  const std::wstring notepad = L"C:\\windows\\notepad.exe";
  // One shortcut for each place to be searched, with the name varied as well: either word alone,
  // both words, lower case, and an upper-case extension.
  const fs::path ours[] = {
      link_at(start_menu_ / L"Zemrath Tovimark.LNK", exe_),
      link_at(start_menu_ / L"Zemrath Tovimark" / L"Tovimark.lnk", exe_),
      link_at(known(platform::known_folders::Folder::RoamingAppData) /
                  L"Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar\\Zemrath.lnk",
              exe_),
      link_at(all_users / L"Zemrath Tovimark" / L"Zemrath Tovimark.lnk", exe_),
      link_at(desktop / L"zemrath tovimark.lnk", exe_),
      link_at(environment(L"PUBLIC") / L"Desktop" / L"Zemrath Tovimark.lnk", exe_),
  };
  // Each differs from a matching shortcut in a single respect, so a dropped condition shows up as
  // one failing path.
  const fs::path left_alone[] = {
      link_at(desktop / L"Tovimark notes.lnk", notepad),              // another program's, by name only
      link_at(start_menu_ / L"Sub" / L"Zemrath Tovimark.lnk", exe_),  // a sub-folder is not visited
      link_at(start_menu_ / L"Program of ours.lnk", exe_),            // not named for the program
  };
  // Its content is that of a matching shortcut and only the extension differs. The copy is made
  // before the switch, while the icon is still unset.
  fs::copy_file(ours[0], start_menu_ / L"zemrath.lnk.bak");
  made_.push_back(start_menu_ / L"zemrath.lnk.bak");
  // A folder named like a shortcut fails to load and is passed over.
  fs::create_directories(desktop / L"Zemrath.lnk");
  made_.push_back(desktop / L"Zemrath.lnk");

  test_support::FakeWindow window("main");
  ASSERT_TRUE(install::set_app_icon(window, "folder"));
  EXPECT_EQ(window.icon_bytes, install::window_image(install::IconVariant::Folder).size());
  for (const auto& path : ours) {
    const Link link = read_link(path);
    EXPECT_EQ(link, (Link{exe_, L"--flag \"x y\"", L"désc", icon_file("app-icon-folder.ico"), 0})) << path;
  }
  for (const auto& path : left_alone) EXPECT_EQ(read_link(path).icon, L"") << path;
  EXPECT_EQ(read_link(start_menu_ / L"zemrath.lnk.bak").icon, L"");
  // The tool runs as a process of its own and may write its record after the call has returned, so
  // the test has to wait for it.
  const auto record = recording_.wait();
  ASSERT_TRUE(record) << "the icon cache tool was not started";
  EXPECT_EQ(record->program, ie4uinit.path());
  EXPECT_EQ(record->arguments, std::vector<std::string>{"-show"});

  // Any other text is the default variant, and each call rewrites ours again.
  recording_.forget();
  // Variant names are compared with their letter case, so "FOLDER" falls back to the mascot icon.
  // The earlier record was removed first; otherwise the wait at the end would find it and prove
  // nothing about this call.
  ASSERT_TRUE(install::set_app_icon(window, "FOLDER"));
  EXPECT_EQ(read_link(ours[0]).icon, icon_file("app-icon-mascot.ico"));
  EXPECT_TRUE(recording_.wait());
}

}  // namespace
