// The error log: entry format, cuts, trim, invalid content, concurrent writers, its commands.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>

#include "host/error_log.h"
#include "host/fresh_home.h"
#include "host/host_table.h"
#include "fs_services/scoped_env.h"
#include "support/command_harness.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using host_test::read_bytes;
using host_test::write_bytes;

std::vector<Json> log_entries(const fs::path& log) {
  std::vector<Json> entries;
  std::istringstream lines(read_bytes(log));
  // Parsing throws on a line that is not JSON, so a torn or mixed entry fails the test that reads
  // it.
  for (std::string line; std::getline(lines, line);) entries.push_back(Json::parse(line));
  return entries;
}

// Counts line ends, so a last line without its newline is not counted. A count of 1 for one entry
// thus also shows that the entry was terminated.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ErrorLogTest : public ::testing::Test {
 protected:
  host_test::FreshHome home;
};

TEST_F(ErrorLogTest, EntryIsOneCompactLineWithFixedKeys) {
  host::append_error_log("js", "boom");
  const std::string text = read_bytes(home.log_file());
  // regex_match has to cover the whole text, which fixes the order of the keys, the absence of
  // spaces between them and the single newline at the end. The version is spelled out, so this
  // pattern changes along with it.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\{"time":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d","kind":"js",)"
                                                R"("message":"boom","app_version":"1\.10\.22","os":"linux"\}\n)")))
      << text;
}

TEST_F(ErrorLogTest, MessagesAreCutByCodePointsAndEscapedOntoOneLine) {
  const std::string four_byte = "\xF0\x9F\x98\x80";  // one code point, four bytes
  std::string four_thousand_emoji;
  for (int i = 0; i < 4000; ++i) four_thousand_emoji += four_byte;
  // The limit is 4000 code points, not bytes: the 4000 emoji take 16000 bytes and are kept whole,
  // and only the "b" after them is cut. An invalid byte is stored as U+FFFD, the bytes EF BF BD.
  struct Case {
    std::string sent, stored;
  } cases[] = {
      {std::string(4001, 'a'), std::string(4000, 'a')},
      {four_thousand_emoji, four_thousand_emoji},
      {four_thousand_emoji + "b", four_thousand_emoji},
      {"say \"hi\"\\ then\nnext\r\n\ttab \x01", "say \"hi\"\\ then\nnext\r\n\ttab \x01"},
      {"broken \xFF byte", "broken \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    // Starts each case with no log, so that entry 0 and the line count belong to this message
    // alone.
    fs::remove(home.log_file());
    host::append_error_log("js", c.sent);
    const std::string text = read_bytes(home.log_file());
    EXPECT_EQ(line_count(text), 1u);
    // Parsing undoes the escapes, so the stored text is compared with its real newlines, while the
    // line count above shows that none reached the file unescaped.
    EXPECT_EQ(log_entries(home.log_file()).at(0)["message"], c.stored);
  }
}

TEST_F(ErrorLogTest, PanicEntryNamesPayloadAndLocation) {
  host::log_panic(common::PanicInfo{"invariant broken", "src/host/x.cpp", 42});
  const auto entries = log_entries(home.log_file());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["kind"], "rust-panic");
  // The message joins the payload, " at ", the file and the line number.
  EXPECT_EQ(entries[0]["message"], "invariant broken at src/host/x.cpp:42");
}

// Lines of a fixed size summing to `total` bytes: many more than the 200 a trim keeps.
std::string filler_lines(std::size_t total) {
  std::string text;
  // Lines of 100 bytes are added while more than 200 remain, and the rest becomes one longer line.
  // For 1050 bytes that is nine lines and a last one of 150, newline included. `total` has to be
  // at least 1, or the subtraction below wraps around.
  const std::size_t line = 100;
  while (total - text.size() > 2 * line) text += std::string(line - 1, 'f') + "\n";
  text += std::string(total - text.size() - 1, 'g') + "\n";
  return text;
}

TEST_F(ErrorLogTest, TrimStartsOneByteAboveTheLimit) {
  host::append_error_log("js", "probe");
  // Measures one probe entry. The time has a fixed width, so the later probes are the same size
  // and the filler can be chosen to the byte.
  const std::size_t entry_size = fs::file_size(home.log_file());

  // Filler and probe add up to exactly 262144 bytes, which is still allowed: nothing is trimmed.
  write_bytes(home.log_file(), filler_lines(262144 - entry_size));
  host::append_error_log("js", "probe");
  EXPECT_EQ(fs::file_size(home.log_file()), 262144u);

  // One byte more, 262145 in all, and the same append cuts the log to its last 200 lines.
  write_bytes(home.log_file(), filler_lines(262144 - entry_size + 1));
  // The added one is the probe about to be appended. The count has to exceed 200, or keeping 200
  // lines would prove nothing.
  const std::size_t lines_before = line_count(read_bytes(home.log_file())) + 1;
  ASSERT_GT(lines_before, 200u);
  host::append_error_log("js", "probe");
  const std::string trimmed = read_bytes(home.log_file());
  EXPECT_EQ(line_count(trimmed), 200u);
  // The search starts before the final newline and so finds the one that ends the line before.
  // What follows it is the last line: the new entry has to survive its own trim.
  EXPECT_EQ(Json::parse(trimmed.substr(trimmed.rfind('\n', trimmed.size() - 2) + 1))["message"], "probe");
}

TEST_F(ErrorLogTest, TrimDropsCarriageReturns) {
  std::string crlf;
  while (crlf.size() < 270000) crlf += std::string(98, 'c') + "\r\n";
  // The lines are 100 bytes each and reach 270000, above the limit, so the next append trims. The
  // first line kept is then 99 bytes, its carriage return gone.
  write_bytes(home.log_file(), crlf);
  host::append_error_log("js", "probe");
  const std::string trimmed = read_bytes(home.log_file());
  EXPECT_EQ(trimmed.find('\r'), std::string::npos);
  EXPECT_EQ(line_count(trimmed), 200u);
  EXPECT_EQ(trimmed.substr(0, 99), std::string(98, 'c') + "\n");
}

TEST_F(ErrorLogTest, InvalidUtf8LogIsAppendedToButNeverReadOrTrimmed) {
  // At more than 300000 bytes the log is over the limit and a trim would be due. The old bytes
  // must still be there unchanged, with the new entry after them.
  const std::string broken = "\xFF\xFE broken\n" + std::string(300000, 'x') + "\n";
  write_bytes(home.log_file(), broken);
  host::append_error_log("js", "still written");
  const std::string after = read_bytes(home.log_file());
  EXPECT_EQ(after.substr(0, broken.size()), broken);
  EXPECT_NE(after.find("still written"), std::string::npos);
  // An unreadable log answers an empty text, the same as a log that is not there.
  EXPECT_EQ(host::read_error_log(), "");
}

// Long entries keep the log above the limit, so that every append below 200 lines also
// rewrites the whole file: a trim racing an append would lose it.
void append_numbered(int writer, int count) {
  // Each entry is longer than 2000 bytes, so fewer than 131 fit under the limit, and the appends
  // after that trim while other writers are at work.
  for (int i = 0; i < count; ++i) {
    host::append_error_log(
        "js", "writer " + std::to_string(writer) + " entry " + std::to_string(i) + " " + std::string(2000, 'p'));
  }
}

void expect_every_entry_once(const fs::path& log, int writers, int per_writer) {
  std::set<std::string> seen;
  for (const Json& entry : log_entries(log)) {
    const std::string message = entry.at("message");
    // Cuts off the padding: "writer 3 entry 7 ppp..." is remembered as "writer 3 entry 7".
    seen.insert(message.substr(0, message.find(" p")));
  }
  for (int w = 0; w < writers; ++w) {
    for (int i = 0; i < per_writer; ++i) {
      EXPECT_TRUE(seen.count("writer " + std::to_string(w) + " entry " + std::to_string(i))) << w << "/" << i;
    }
  }
  // The set hides duplicates. With every expected entry found, an exact line count rules out
  // repeated and stray lines too.
  EXPECT_EQ(line_count(read_bytes(log)), static_cast<std::size_t>(writers * per_writer));
}

TEST_F(ErrorLogTest, ConcurrentAppendsAndTrimsLoseAndMangleNothing) {
  // The product must not exceed the 200 lines a trim keeps, or entries would be dropped by design
  // and the check would fail.
  constexpr int kWriters = 8, kEach = 25;  // 200 lines: the trims keep all of them
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) writers.emplace_back(append_numbered, w, kEach);
  for (auto& writer : writers) writer.join();
  // Shows that the limit was really passed, so that trims ran during the appends.
  ASSERT_GT(fs::file_size(home.log_file()), 262144u);
  expect_every_entry_once(home.log_file(), kWriters, kEach);
}

TEST_F(ErrorLogTest, AppendsFromSeveralProcessesLoseNothing) {
  constexpr int kProcesses = 4, kEach = 50;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Separate processes share no mutex in memory, so this needs an exclusion that works between
    // processes, which the thread test above would not show. The 4 times 50 entries again stay at
    // the 200 lines kept.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      append_numbered(p, kEach);
      // Leaves without running destructors or the rest of the test program, which belong to the
      // parent: the child holds copies of the same fixture and home.
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    // Every child is waited for before the log is read, and its exit status tells a crashed writer
    // from a lost entry.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  expect_every_entry_once(home.log_file(), kProcesses, kEach);
}

TEST_F(ErrorLogTest, DiscardingSentTextKeepsLaterLines) {
  // What was sent may no longer be the exact beginning of the log. In the third case only "b" is
  // left of it, without its carriage return, and is still recognised and removed; in the fourth
  // nothing matches and nothing is removed.
  struct Case {
    std::string sent, current, left;
  } cases[] = {
      {"a\nb\n", "a\nb\nc\n", "c\n"},
      {"a\nb\n", "a\nb\n", ""},
      {"a\r\nb\r\n", "b\nc\n", "c\n"},  // a trim since the read dropped "a" and the CRs
      {"a\nb\n", "c\n", "c\n"},         // cleared and written again since
  };
  for (const auto& c : cases) {
    write_bytes(home.log_file(), c.current);
    host::discard_sent_log_text(c.sent);
    // When no line is left the file itself goes, rather than staying behind empty.
    EXPECT_EQ(fs::exists(home.log_file()), !c.left.empty()) << c.current;
    if (!c.left.empty()) {
      EXPECT_EQ(read_bytes(home.log_file()), c.left) << c.current;
    }
  }
}

class LogCommandsTest : public ErrorLogTest {
 protected:
  // The base class is constructed first, so the fresh home is in place before the command table is
  // built.
  test_support::CommandHarness harness{host_test::host_table()};
};

TEST_F(LogCommandsTest, LogReadPathAndClear) {
  auto logged = harness.call("log_js_error", Json{{"message", "TypeError: x is undefined"}});
  ASSERT_TRUE(logged.ok);
  EXPECT_EQ(logged.value, Json(nullptr));
  auto read = harness.call("read_logs", Json::object());
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.value, Json(read_bytes(home.log_file())));
  EXPECT_EQ(log_entries(home.log_file()).at(0)["kind"], "js");

  auto path = harness.call("get_log_path", Json::object());
  ASSERT_TRUE(path.ok);
  EXPECT_EQ(path.value, Json(home.log_file().string()));

  // Clearing removes the file. Reading then answers an empty text, and clearing once more
  // succeeds, so callers need not check whether there is a log.
  EXPECT_EQ(harness.call("clear_logs", Json::object()).value, Json(nullptr));
  EXPECT_FALSE(fs::exists(home.log_file()));
  EXPECT_EQ(harness.call("read_logs", Json::object()).value, Json(""));
  auto again = harness.call("clear_logs", Json::object());
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.value, Json(nullptr));
}

TEST_F(LogCommandsTest, ClearFailureIsTheBareSystemText) {
  // A folder in the log file's place makes the removal fail. The error is passed on with no prefix
  // of our own.
  fs::create_directories(home.log_file());
  auto cleared = harness.call("clear_logs", Json::object());
  EXPECT_FALSE(cleared.ok);
  EXPECT_EQ(cleared.error, "Is a directory (os error 21)");
}

// A desktop whose one program opens folders, the same for every test of this program: GIO
// reads once per process where the desktop keeps its programs.
std::string desktop_with_folder_opener() {
  static const test_support::ScratchFolder desktop;
  // A static initialiser, so the two files are written on the first call only; later calls just
  // answer the same folder.
  static const bool written = [] {
    write_bytes(fs::path(desktop.path("applications/folders.desktop")),
                "[Desktop Entry]\nType=Application\nName=Folders\nExec=/bin/true %U\nMimeType=inode/directory;\n");
    // As update-desktop-database writes it: where the system's programs are looked up by type.
    write_bytes(fs::path(desktop.path("applications/mimeinfo.cache")),
                "[MIME Cache]\ninode/directory=folders.desktop;\n");
    return true;
  }();
  (void)written;
  return desktop.root();
}

// A stand-in for the desktop's opener on PATH that records the folder it was given, on a
// desktop with a program for folders.
class OpenLogsFolderTest : public LogCommandsTest {
 protected:
  void SetUp() override {
    // Both tests below replace PATH for the whole process. TearDown puts it back even when an
    // assertion ends a test early.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(home.root() / "bin");
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }
  std::string saved_path_;
  test_support::ScopedEnv desktop_{"XDG_DATA_DIRS", desktop_with_folder_opener().c_str()};
};

TEST_F(OpenLogsFolderTest, CreatesTheFolderAndShowsIt) {
  const fs::path opener = home.root() / "bin" / "xdg-open";
  const fs::path record = home.root() / "opened";
  // The script writes to a temporary name and then renames it. The record thus appears with its
  // full content, and the wait below, which looks only for the file's existence, cannot read it
  // half written.
  write_bytes(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + ".tmp' && mv '" + record.string() +
                          ".tmp' '" + record.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  setenv("PATH", ((home.root() / "bin").string() + ":/usr/bin:/bin").c_str(), 1);

  auto opened = harness.call("open_logs_folder", Json::object());
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.value, Json(nullptr));
  EXPECT_TRUE(fs::is_directory(home.logs_dir()));
  // The command may answer before the opener has run, so the record is awaited for up to 500 times
  // 20 ms, 10 seconds.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(read_bytes(record), home.logs_dir().string());
}

TEST_F(OpenLogsFolderTest, MissingOpenerFailsWithTheBareSystemText) {
  // The only folder on PATH is the empty one from SetUp, so no opener can be found.
  setenv("PATH", (home.root() / "bin").c_str(), 1);
  auto opened = harness.call("open_logs_folder", Json::object());
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.error, "No such file or directory (os error 2)");
  // The folder is created even though the opener fails: a missing program does not undo that step.
  EXPECT_TRUE(fs::is_directory(home.logs_dir()));
}

}  // namespace
