// Writing below a folder through held handles: files appear whole on commit and never when
// dropped, and no link, file or name part leads a write out of the folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>

#include "links.h"
#include "platform/confined_folder.h"
#include "platform/win32/instance_pipe.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::confined_folder::Folder;
using platform::win32::to_wide;

// Walks the folder at every depth and gives each entry, folders included, as a UTF-8 path relative
// to it with forward slashes. Directory iteration promises no order, so the names are sorted to
// let the tests compare with a fixed list. An empty folder gives an empty list.
std::vector<std::string> tree_of(const win32_test::Scratch& scratch, const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.fs_path(folder))) {
    const auto name = std::filesystem::relative(entry.path(), scratch.fs_path(folder)).generic_u8string();
    // In C++20 the u8string holds char8_t and does not convert to std::string, so the bytes are
    // copied over one by one.
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ConfinedFolderWin, FileAppearsWholeOnCommitAndReplacesWhatWasThere) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("root")).c_str(), nullptr));
  auto folder = Folder::open(scratch.path("root"));
  ASSERT_TRUE(folder) << folder.error().text;
  // The result has two layers: the outer one fails on a system error, the inner bool is false when
  // the name parts are refused.
  ASSERT_TRUE(*folder->create_folders({"a", "b"}));

  auto pending = folder->create_file({"a", "é中.txt"});
  ASSERT_TRUE(pending && pending->has_value());
  ASSERT_TRUE((*pending)->write("hello ", 6));
  ASSERT_TRUE((*pending)->write("world", 5));
  // Only the hidden temporary file exists until the commit.
  const auto before = tree_of(scratch, "root");
  // The three are "a", the temporary file and "a/b". The temporary name begins with a dot, which
  // sorts before "b", so it stands at index 1.
  ASSERT_EQ(before.size(), 3u);
  EXPECT_TRUE(before[1].starts_with("a/.é中.txt.partial-")) << before[1];
  const auto committed = (*pending)->commit();
  ASSERT_TRUE(committed) << committed.error().text;
  // The whole tree is compared, so a temporary file left beside the committed one would fail here
  // as well.
  EXPECT_EQ(tree_of(scratch, "root"), (std::vector<std::string>{"a", "a/b", "a/é中.txt"}));
  EXPECT_EQ(scratch.read("root\\a\\é中.txt"), "hello world");
  // The temporary file was hidden, and the mark must not pass to the final name. For a missing
  // file the call answers with every bit set, which fails this check too.
  EXPECT_EQ(GetFileAttributesW(to_wide(scratch.path("root\\a\\é中.txt")).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // Commits over the name that is now taken. The new text is shorter, 3 bytes over 11, so old
  // bytes left in place would show as "newlo world".
  auto again = folder->create_file({"a", "é中.txt"});
  ASSERT_TRUE(again && again->has_value());
  ASSERT_TRUE((*again)->write("new", 3));
  ASSERT_TRUE((*again)->commit());
  EXPECT_EQ(scratch.read("root\\a\\é中.txt"), "new");
}

TEST(ConfinedFolderWin, DroppedFileLeavesNothing) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("root")).c_str(), nullptr));
  auto folder = Folder::open(scratch.path("root"));
  ASSERT_TRUE(folder);
  {
    // Goes out of scope at the end of the block without a commit, so the listing below sees what
    // its destructor left while the folder itself is still open.
    auto pending = folder->create_file({"dropped.txt"});
    ASSERT_TRUE(pending && pending->has_value());
    ASSERT_TRUE((*pending)->write("x", 1));
  }
  EXPECT_TRUE(tree_of(scratch, "root").empty());
}

TEST(ConfinedFolderWin, NamePartsThatLeadElsewhereAreRefused) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("root")).c_str(), nullptr));
  scratch.write("root\\file", "x");
  auto folder = Folder::open(scratch.path("root"));
  ASSERT_TRUE(folder);
  // Each string stands for one step of the path, so a separator within it, as in "a/b", makes a
  // bad name. "file" is the plain file written above and cannot hold "inside"; the colon in
  // "x:stream" would name a stream of x, not a file.
  const std::vector<std::vector<std::string>> refused = {
      {"..", "escaped"}, {"a\\..\\..", "escaped"}, {"a/b", "c"}, {"file", "inside"}, {"x:stream"}, {".."}, {"."},
  };
  for (const auto& parts : refused) {
    // A refusal is an answer and not an error: the outer result must hold, with false or no file
    // inside it.
    const auto created = folder->create_folders(parts);
    ASSERT_TRUE(created) << created.error().text;
    EXPECT_FALSE(*created) << parts.front();
    const auto file = folder->create_file(parts);
    ASSERT_TRUE(file) << file.error().text;
    EXPECT_FALSE(file->has_value()) << parts.front();
  }
  // Lists the scratch folder and not just root, as "escaped" reached through ".." would land
  // beside root. It also shows that no refused path left a first folder, such as "a", behind.
  EXPECT_EQ(tree_of(scratch, ""), (std::vector<std::string>{"root", "root/file"}));
}

TEST(ConfinedFolderWin, LinkOnTheWayIsNotFollowed) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("root")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("outside")).c_str(), nullptr));
  win32_test::Links links;
  // The target is read from the link's own folder, so "../outside" seen from root is the scratch
  // folder's "outside".
  if (!links.make(scratch.path("root\\link"), "../outside", true)) GTEST_SKIP() << "no symbolic links here";
  auto folder = Folder::open(scratch.path("root"));
  ASSERT_TRUE(folder);
  EXPECT_FALSE(*folder->create_folders({"link", "made"}));
  const auto file = folder->create_file({"link", "written.txt"});
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->has_value());
  // A refusal alone would not show that nothing was made beyond the link before the answer came.
  EXPECT_TRUE(tree_of(scratch, "outside").empty());
}

TEST(ConfinedFolderWin, HeldFoldersCannotBeMovedAway) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("root")).c_str(), nullptr));
  auto folder = Folder::open(scratch.path("root"));
  ASSERT_TRUE(folder);
  // "sub" does not exist yet: create_file makes the folders on the way to the file.
  auto pending = folder->create_file({"sub", "file.txt"});
  ASSERT_TRUE(pending && pending->has_value());
  // The pending file is still to be committed into "sub"; if the folder could be moved now, the
  // file could end up outside root.
  EXPECT_FALSE(MoveFileW(to_wide(scratch.path("root\\sub")).c_str(), to_wide(scratch.path("moved")).c_str()));
  ASSERT_TRUE((*pending)->commit());
  EXPECT_EQ(scratch.read("root\\sub\\file.txt"), "");
}

// Gives `path` an access list of its own from `sddl`, "<user>" standing for the process's user.
void set_access(const std::string& path, std::wstring sddl) {
  const auto user = platform::win32::current_user_sid();
  ASSERT_TRUE(user);
  // Replaces one placeholder a turn, 6 being the length of "<user>". The loop ends because a SID's
  // text never holds the placeholder.
  for (std::size_t at; (at = sddl.find(L"<user>")) != std::wstring::npos;) sddl.replace(at, 6, *user);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL access = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted);
  // `access` points into `descriptor`, so the descriptor may be freed only after this call. The
  // PROTECTED flag keeps entries of the parent folder from being inherited into the list.
  const DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t*>(to_wide(path).c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, access, nullptr);
  LocalFree(descriptor);
  // Checked after the release, since a failed assertion returns at once and would leak the
  // descriptor.
  ASSERT_EQ(set, DWORD{ERROR_SUCCESS});
}

// Wine keeps a file's access list as the Unix mode, so what it can show is a folder others may
// write to (Everyone given full access) against one made as usual; another account's folder it
// cannot make.
TEST(ConfinedFolderWin, EachPrivateRuleHoldsTheFoldersOwnerAndAccessList) {
  using platform::confined_folder::private_folder_objection;
  using platform::confined_folder::PrivateRule;
  const std::string open = "is open to changes by other accounts";
  // Each case asks twice, and the second answer shows whether the first changed the folder.
  // AcceptOwned gives "" and then the objection, so the list was left alone; RepairOpen gives ""
  // both times, so it was mended.
  const struct Case {
    const char* label;
    // The lists below allow full access (FA), inherited by files and folders (OICI), to the user
    // and to Everyone (WD).
    const wchar_t* sddl;  // none: as made
    PrivateRule rule;
    std::string why;
    std::string why_after;  // under RefuseOpen afterwards
  } cases[] = {
      {"made as usual, refusing", nullptr, PrivateRule::RefuseOpen, "", ""},
      {"Everyone may write, refusing", L"D:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;WD)", PrivateRule::RefuseOpen, open, open},
      {"Everyone may write, owned is enough", L"D:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;WD)", PrivateRule::AcceptOwned, "",
       open},
      {"Everyone may write, mended", L"D:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;WD)", PrivateRule::RepairOpen, "", ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case, as a repair changes the access list that the next case would
    // start from.
    const win32_test::Scratch scratch;
    const std::string path = scratch.path("Drive");
    ASSERT_TRUE(CreateDirectoryW(to_wide(path).c_str(), nullptr));
    if (c.sddl != nullptr) set_access(path, c.sddl);
    EXPECT_EQ(private_folder_objection(path, c.rule).value_or(""), c.why) << c.label;
    // Must come after the call with the case's own rule, whose effect on the folder it measures.
    EXPECT_EQ(private_folder_objection(path, PrivateRule::RefuseOpen).value_or(""), c.why_after) << c.label;
    // Opening follows the strict rule: it fails where RefuseOpen still objects, with the path and
    // a space before the same text.
    auto folder = Folder::open_private(path);
    EXPECT_EQ(folder ? "" : folder.error().text, c.why_after.empty() ? "" : path + " " + c.why_after) << c.label;
  }
  const win32_test::Scratch scratch;
  // Even the rule that asks only for ownership turns down a plain file, though the user owns it.
  EXPECT_EQ(private_folder_objection(scratch.write("file", "x"), PrivateRule::AcceptOwned).value_or(""),
            "is a link or something other than a folder");
}

}  // namespace
