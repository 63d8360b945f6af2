// Folder changes through ReadDirectoryChangesW: entries made, changed, renamed and removed,
// the folder's own removal and move, interrupting a wait, and the errors of opening.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/folder_events.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::FolderChange;
using platform::FolderEvents;
using platform::win32::to_wide;
using Kind = FolderChange::Kind;

// Changes until one of `kind` for `name` came, or a few seconds passed.
std::vector<FolderChange> changes_until(FolderEvents& events, Kind kind, const std::string& name) {
  // Gathers the changes of every wait, so a caller can also look for one that came before the
  // awaited change.
  std::vector<FolderChange> seen;
  // Fifty waits of at most 100 ms give about five seconds; a wait that returns early with other
  // changes uses up a round as well.
  for (int round = 0; round < 50; ++round) {
    auto changes = events.wait(std::chrono::milliseconds(100));
    EXPECT_TRUE(changes) << changes.error().text;
    if (!changes) break;
    // Added before the search, so the returned list holds the whole last batch, including changes
    // after the match.
    seen.insert(seen.end(), changes->begin(), changes->end());
    for (const auto& change : *changes) {
      if (change.kind == kind && change.name == name) return seen;
    }
  }
  std::string kinds;
  for (const auto& change : seen) kinds += std::to_string(static_cast<int>(change.kind)) + ":" + change.name + " ";
  // Marks the test as failed without ending it; the caller goes on with what was seen.
  ADD_FAILURE() << "no change of kind " << static_cast<int>(kind) << " for '" << name << "' in " << kinds;
  return seen;
}

bool has(const std::vector<FolderChange>& changes, Kind kind, const std::string& name) {
  return std::any_of(changes.begin(), changes.end(),
                     [&](const FolderChange& change) { return change.kind == kind && change.name == name; });
}

// Each step waits for its own change before the next one starts, so a change is looked for only
// among reports that came after the previous match's batch.
TEST(FolderEventsWin, ReportsEachEntryChangeByName) {
  const win32_test::Scratch scratch;
  auto events = FolderEvents::open(scratch.path());
  ASSERT_TRUE(events) << events.error().text;

  scratch.write("é中.txt", "one");
  changes_until(**events, Kind::created, "é中.txt");

  // The stream is a temporary that closes at the end of this statement, so the text has reached
  // the file before the wait begins.
  std::ofstream(scratch.fs_path("é中.txt"), std::ios::app) << "more";
  changes_until(**events, Kind::modified, "é中.txt");

  ASSERT_TRUE(MoveFileW(to_wide(scratch.path("é中.txt")).c_str(), to_wide(scratch.path("renamed.txt")).c_str()));
  // A rename comes as two changes, the old name going out and then the new one coming in. Waiting
  // for the second leaves the first in the list too.
  const auto renamed = changes_until(**events, Kind::moved_in, "renamed.txt");
  EXPECT_TRUE(has(renamed, Kind::moved_out, "é中.txt"));

  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("sub")).c_str(), nullptr));
  changes_until(**events, Kind::created, "sub");
  // Only the folder's own entries: what happens inside a sub-folder is not reported by name.
  scratch.write("sub\\deep.txt", "x");
  // This deletion serves as an end mark: a report about deep.txt would have come before it, so
  // there is no need to wait for silence.
  ASSERT_TRUE(DeleteFileW(to_wide(scratch.path("renamed.txt")).c_str()));
  const auto removed = changes_until(**events, Kind::removed, "renamed.txt");
  for (const auto& change : removed) EXPECT_NE(change.name, "deep.txt");
}

TEST(FolderEventsWin, FolderRemovedOrMovedEndsTheWatch) {
  const win32_test::Scratch scratch;
  for (const bool moved : {false, true}) {
    const std::string folder = moved ? "to-move" : "to-remove";
    ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path(folder)).c_str(), nullptr));
    auto events = FolderEvents::open(scratch.path(folder));
    ASSERT_TRUE(events) << events.error().text;
    if (moved) {
      ASSERT_TRUE(MoveFileW(to_wide(scratch.path(folder)).c_str(), to_wide(scratch.path("moved")).c_str()));
    } else {
      ASSERT_TRUE(RemoveDirectoryW(to_wide(scratch.path(folder)).c_str()));
      // Wine removes a held folder only once the last handle goes, and tells nothing before.
      if (GetFileAttributesW(to_wide(scratch.path(folder)).c_str()) != INVALID_FILE_ATTRIBUTES) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
        FILE_STANDARD_INFO standard{};
        const HANDLE probe = CreateFileW(to_wide(scratch.path(folder)).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const bool marked =
            GetFileInformationByHandleEx(probe, FileStandardInfo, &standard, sizeof standard) && standard.DeletePending;
        CloseHandle(probe);
        if (!marked) {
          // Dropping the watch closes the handle that kept the folder there, so it must vanish
          // now. With no watch left, the round skips the folder_gone check.
          events->reset();
          EXPECT_EQ(GetFileAttributesW(to_wide(scratch.path(folder)).c_str()), INVALID_FILE_ATTRIBUTES);
          continue;
        }
      }
    }
    SCOPED_TRACE(folder);
    // The name is empty because the change concerns the watched folder itself, not an entry in it.
    changes_until(**events, Kind::folder_gone, "");
    // Nothing more is reported.
    if (moved) scratch.write("moved\\after.txt", "x");
    // An open handle stays with its folder through a move, so the file written under "moved" would
    // be reported here if the watch went on. The ended watch must give an empty list, not an
    // error.
    const auto after = (*events)->wait(std::chrono::milliseconds(200));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->empty()) << folder;
  }
}

TEST(FolderEventsWin, InterruptEndsAWaitWithoutEnd) {
  const win32_test::Scratch scratch;
  auto events = FolderEvents::open(scratch.path());
  ASSERT_TRUE(events);
  std::thread interrupter([&] {
    // Gives the main thread time to enter its wait. If it is slower than that, the test still
    // holds, because an interrupt that comes early must be remembered.
    Sleep(100);
    (*events)->interrupt();
  });
  // Without a time limit, a lost interrupt would hang the test here and not merely fail it.
  const auto changes = (*events)->wait(std::nullopt);
  interrupter.join();
  ASSERT_TRUE(changes);
  EXPECT_TRUE(changes->empty());
  // An interrupt before the wait makes it return at once, too.
  (*events)->interrupt();
  EXPECT_TRUE((*events)->wait(std::nullopt));
}

TEST(FolderEventsWin, OpeningSomethingElseFails) {
  const win32_test::Scratch scratch;
  const std::string file = scratch.write("file.txt", "x");
  const auto on_file = FolderEvents::open(file);
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().text, "not a folder: " + file);
  const auto missing = FolderEvents::open(scratch.path("missing"));
  ASSERT_FALSE(missing);
  // Only the opening is compared, so the reason after the colon may vary.
  EXPECT_TRUE(missing.error().text.starts_with("cannot watch " + scratch.path("missing") + ": "))
      << missing.error().text;
}

}  // namespace
