// Copies through CopyFileExW: complete bytes in place of the target with the source's
// modification time and read-only mark, chunks reported, a stop that leaves the old target, failures by
// stage, and never a temporary file left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>

#include "links.h"
#include "platform/file_copy.h"
#include "platform/file_info.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using platform::file_copy::Observer;
using platform::file_copy::Outcome;
using platform::file_copy::Stage;
using platform::win32::to_wide;

// Runs copy_file and copy_link on real files in a scratch folder and judges them by the returned
// outcome or error, the target's bytes and the names left in the folder. The names are compared as
// a whole list, so a leftover temporary file fails the test whatever it is called. The observer
// handed to copy_file both counts progress and decides when to stop, so one small type serves the
// completed, stopped and failed copies.
std::vector<std::string> names_in(const win32_test::Scratch& scratch) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.fs_path(""))) {
    const auto name = entry.path().filename().u8string();
    // u8string gives char8_t units; they are copied one by one so that the names compare with the
    // UTF-8 literals in the tests.
    names.emplace_back(name.begin(), name.end());
  }
  // The iterator gives no fixed order. Expected lists must therefore be in byte order: "x (2).txt"
  // stands before "x.txt" because a space sorts before a dot.
  std::sort(names.begin(), names.end());
  return names;
}

// The observer's callbacks hold a pointer to this object, so it must stay in place and outlive the
// copy. Its counts add up over all copies it is used for.
struct CountingObserver {
  std::uint64_t written = 0;
  int chunks = 0;
  int stop_after_chunks = -1;
  Observer observer() {
    // With -1 this never asks to stop, with 0 it does at the first question, before any chunk, and
    // with 1 once one chunk has been reported.
    return Observer{[this] { return stop_after_chunks >= 0 && chunks >= stop_after_chunks; },
                    [this](std::uint64_t bytes) {
                      // Takes `bytes` as the size of this chunk, not a running total; the sum is
                      // later compared with the file's size.
                      written += bytes;
                      ++chunks;
                    }};
  }
};

TEST(FileCopyWin, ReplacesTheTargetWithAllBytesTheModificationTimeAndTheReadOnlyMark) {
  const win32_test::Scratch scratch;
  // The extra 17 bytes leave a short tail after the whole mebibytes. The pattern repeats every 251
  // bytes, which divides no power of two, so blocks of such sizes that are swapped or misplaced
  // show up as a difference.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  const std::string source = scratch.write("source é.bin", bytes);
  const std::string target = scratch.write("target.bin", "old");
  // An old modification time on the source, which the copy keeps.
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(scratch.fs_path("source é.bin"), old_time);
  ASSERT_TRUE(SetFileAttributesW(to_wide(source).c_str(), FILE_ATTRIBUTE_READONLY));

  CountingObserver counting;
  const auto outcome = platform::file_copy::copy_file(source, target, counting.observer());
  ASSERT_TRUE(outcome) << outcome.error().cause;
  EXPECT_EQ(*outcome, Outcome::Completed);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of data.
  EXPECT_TRUE(scratch.read("target.bin") == bytes);
  EXPECT_EQ(counting.written, bytes.size());
  const auto copied = platform::query_file_info(target, platform::Links::Follow);
  const auto original = platform::query_file_info(source, platform::Links::Follow);
  ASSERT_TRUE(copied && original);
  EXPECT_TRUE(copied->readonly);
  EXPECT_FALSE(copied->hidden);
  EXPECT_EQ(copied->modified, original->modified);
  EXPECT_EQ(names_in(scratch), (std::vector<std::string>{"source é.bin", "target.bin"}));
  // Windows refuses to delete a read-only file, so both marks come off before the scratch folder
  // is removed.
  SetFileAttributesW(to_wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(to_wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileCopyWin, StopLeavesTheOldTargetAndNoTemporaryFile) {
  const win32_test::Scratch scratch;
  const std::string source = scratch.write("source.bin", std::string(8 * 1024 * 1024, 'x'));
  const std::string target = scratch.write("target.bin", "old");
  // A stop between chunks needs chunks reported; Wine's CopyFileExW calls no progress routine.
  CountingObserver full;
  ASSERT_TRUE(platform::file_copy::copy_file(source, scratch.path("full.bin"), full.observer()));
  // The trial copy must go, or it would appear in the name lists compared below.
  ASSERT_TRUE(DeleteFileW(to_wide(scratch.path("full.bin")).c_str()));
  // Stopping at 0 needs no progress report, so it is tried everywhere. Stopping after 1 is tried
  // only when the trial reported at least two chunks, so that data is still to come when the stop
  // is asked for.
  std::vector<int> stops = {0};
  if (full.chunks > 1) stops.push_back(1);
  for (const int stop_after : stops) {
    // A fresh counter for each round: chunks counted in an earlier one would bring the stop
    // forward.
    CountingObserver counting;
    counting.stop_after_chunks = stop_after;
    const auto outcome = platform::file_copy::copy_file(source, target, counting.observer());
    ASSERT_TRUE(outcome) << outcome.error().cause;
    EXPECT_EQ(*outcome, Outcome::Stopped) << stop_after;
    EXPECT_TRUE(scratch.read("target.bin") == "old") << stop_after;
    EXPECT_EQ(names_in(scratch), (std::vector<std::string>{"source.bin", "target.bin"})) << stop_after;
  }
}

TEST(FileCopyWin, FailuresNameTheirStage) {
  const win32_test::Scratch scratch;
  const std::string source = scratch.write("source.txt", "abc");
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("folder")).c_str(), nullptr));
  struct Case {
    std::string from;
    std::string to;
    Stage stage;
  };
  // An absent source fails on opening and an absent parent folder on creating the target. A folder
  // as source does exist, so it is expected to fail at reading instead.
  const Case cases[] = {
      {scratch.path("missing.txt"), scratch.path("out.txt"), Stage::Open},
      {source, scratch.path("no-such-folder\\out.txt"), Stage::Create},
      {scratch.path("folder"), scratch.path("out.txt"), Stage::Read},
  };
  // One observer can serve all the cases because its stop count stays at -1.
  CountingObserver counting;
  for (const auto& c : cases) {
    const auto outcome = platform::file_copy::copy_file(c.from, c.to, counting.observer());
    ASSERT_FALSE(outcome) << c.from << " -> " << c.to;
    EXPECT_EQ(outcome.error().stage, c.stage) << c.from << " -> " << c.to;
    EXPECT_TRUE(outcome.error().cause.find("(os error") != std::string::npos) << outcome.error().cause;
  }
  // Neither a partial out.txt nor a temporary file may remain after the three failures.
  EXPECT_EQ(names_in(scratch), (std::vector<std::string>{"folder", "source.txt"}));
}

TEST(FileCopyWin, ATargetThatReplacesNothingGoesToTheNextNameOrNowhere) {
  for (const bool next_name : {true, false}) {
    SCOPED_TRACE(next_name ? "next name" : "nowhere");
    const win32_test::Scratch scratch;
    const std::string source = scratch.write("source.txt", "new");
    scratch.write("x.txt", "there");
    bool offered = false;
    // Gives "x (2).txt" once and nothing after that, so the search for a free name ends even if
    // that one were refused too. In the second round it gives nothing at once, which must end as
    // Taken.
    const platform::EntryTarget target(scratch.path("x.txt"), [&]() -> std::optional<std::string> {
      if (!next_name || offered) return std::nullopt;
      offered = true;
      return scratch.path("x (2).txt");
    });
    CountingObserver counting;
    const auto outcome = platform::file_copy::copy_file(source, target, counting.observer());
    ASSERT_TRUE(outcome) << outcome.error().cause;
    EXPECT_EQ(*outcome, next_name ? Outcome::Completed : Outcome::Taken);
    EXPECT_EQ(scratch.read("x.txt"), "there");
    const std::vector<std::string> expected = next_name ? std::vector<std::string>{"source.txt", "x (2).txt", "x.txt"}
                                                        : std::vector<std::string>{"source.txt", "x.txt"};
    EXPECT_EQ(names_in(scratch), expected);
    if (next_name) {
      EXPECT_EQ(scratch.read("x (2).txt"), "new");
    }
  }
}

TEST(FileCopyWin, CopyLinkOfAPlainFileFailsAndLeavesNothing) {
  const win32_test::Scratch scratch;
  const std::string plain = scratch.write("plain.txt", "x");
  const auto copied = platform::file_copy::copy_link(plain, scratch.path("copy.txt"));
  ASSERT_FALSE(copied);
  EXPECT_EQ(names_in(scratch), (std::vector<std::string>{"plain.txt"}));
}

TEST(FileCopyWin, CopyLinkMakesALinkToTheSameTarget) {
  const win32_test::Scratch scratch;
  ASSERT_TRUE(CreateDirectoryW(to_wide(scratch.path("target")).c_str(), nullptr));
  win32_test::Links links;
  if (!links.make(scratch.path("link"), "target", true)) GTEST_SKIP() << "no symbolic links here";
  const auto copied = platform::file_copy::copy_link(scratch.path("link"), scratch.path("copy"));
  // Wine reads no reparse data from the host's links and makes no links of its own.
  if (!copied) GTEST_SKIP() << "links cannot be read or made here: " << copied.error().text;
  // DontFollow describes the copy itself, while is_folder looks at what it leads to. The relative
  // target resolves from both links because they lie in the same folder.
  const auto info = platform::query_file_info(scratch.path("copy"), platform::Links::DontFollow);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, platform::FileKind::Symlink);
  EXPECT_TRUE(platform::is_folder(scratch.path("copy")));
}

}  // namespace
