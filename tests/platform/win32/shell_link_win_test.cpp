// Shortcuts written by the shell (IShellLinkW + IPersistFile) are read by our own .lnk reader
// as the shell itself reads them back.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "fs_services/shell_link_reader.h"
#include "platform/win32/com_session.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::win32::ComPtr;
using platform::win32::to_utf8;
using platform::win32::to_wide;

// Needs COM running on the calling thread, so tests hold a ComSession first. On failure the
// pointer stays null, which callers check.
ComPtr<IShellLinkW> new_shell_link() {
  IShellLinkW* link = nullptr;
  CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
  return ComPtr<IShellLinkW>(link);
}

// QueryInterface hands out a reference of its own; `owned` releases it on return, while the link
// stays with the caller.
bool save(IShellLinkW& link, const std::string& path) {
  IPersistFile* file = nullptr;
  if (FAILED(link.QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return false;
  const ComPtr<IPersistFile> owned(file);
  return SUCCEEDED(file->Save(to_wide(path).c_str(), TRUE));
}

// The target as the shell reads it from the file, or an empty string when any step fails. It only
// loads the link and never resolves it, and SLGP_RAWPATH asks for the path as stored, with
// environment variables unexpanded.
std::string shell_target(const std::string& path) {
  const auto link = new_shell_link();
  IPersistFile* file = nullptr;
  if (!link || FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return {};
  const ComPtr<IPersistFile> owned(file);
  if (FAILED(file->Load(to_wide(path).c_str(), STGM_READ))) return {};
  wchar_t target[MAX_PATH] = {};
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
  return to_utf8(target);
}

TEST(ShellLinkWin, OurReaderAgreesWithTheShell) {
  const win32_test::Scratch scratch;
  // Declared before the links, so they are released before the session ends.
  const platform::win32::ComSession com;
  for (const char* name : {"target.txt", "folder with space", "deep\\inner file.doc"}) {
    // Scratch::write makes no folders, so the parent of "deep\inner file.doc" must exist first.
    std::filesystem::create_directories(scratch.fs_path(name).parent_path());
    const std::string target = scratch.write(name, "x");
    // A hash of the name gives each target its own flat file name, without the backslash of
    // "deep\...".
    const std::string lnk =
        scratch.path(std::string("shortcut-") + std::to_string(std::hash<std::string>()(name)) + ".lnk");
    const auto link = new_shell_link();
    ASSERT_TRUE(link);
    ASSERT_TRUE(SUCCEEDED(link->SetPath(to_wide(target).c_str())));
    // Arguments are stored beside the target, so the comparison also shows that the reader keeps
    // them out of the path.
    ASSERT_TRUE(SUCCEEDED(link->SetArguments(L"--flag \"x y\"")));
    ASSERT_TRUE(save(*link, lnk)) << name;

    const auto ours = fs_services::shell_link::read_file(lnk);
    ASSERT_TRUE(ours) << name << ": " << ours.error().text;
    ASSERT_TRUE(ours->local_base_path) << name;
    // A link may store its path in two parts, so the base alone could be incomplete.
    const std::string read = *ours->local_base_path + ours->common_path_suffix.value_or("");
    // Windows paths ignore case, so a difference in case alone is no disagreement.
    EXPECT_EQ(_stricmp(read.c_str(), target.c_str()), 0) << read << " vs " << target;
    EXPECT_EQ(_stricmp(shell_target(lnk).c_str(), read.c_str()), 0) << shell_target(lnk);
  }
}

TEST(ShellLinkWin, NonShortcutIsRefusedByBoth) {
  const win32_test::Scratch scratch;
  const platform::win32::ComSession com;
  const std::string fake = scratch.write("fake.lnk", "not a shortcut at all");
  EXPECT_FALSE(fs_services::shell_link::read_file(fake));
  // The empty string is how shell_target reports that the shell would not load the file.
  EXPECT_EQ(shell_target(fake), "");
}

}  // namespace
