// Session and bookmark stores through their commands, and the atomic replacement under them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/atomic_file.h"
#include "host/fresh_home.h"
#include "host/host_table.h"
#include "host/text_file.h"
#include "host/user_stores.h"
#include "support/command_harness.h"

namespace {

namespace fs = std::filesystem;
using host_test::read_bytes;
using host_test::write_bytes;

// One row describes a store by its two commands, its file name, the text a load gives when there
// is no file, and the word used in its error messages. The parameterised tests run once per row,
// so both stores are held to the same behaviour, and a new store can join by adding a row.
struct Store {
  const char* load;
  const char* save;
  const char* file;
  const char* missing_text;
  const char* noun;
};
// gtest finds this function by the argument's type and uses it in failure messages. Without it,
// the struct would be printed as raw bytes.
void PrintTo(const Store& store, std::ostream* out) { *out << store.noun; }

// The default texts are JSON source handed over as strings: a missing session loads as the four
// characters null, not as a JSON null value.
const Store kStores[] = {
    {"load_session", "save_session", "session.json", "null", "session"},
    {"load_bookmarks", "save_bookmarks", "bookmarks.json", "[]", "bookmarks"},
};

// `home` has to come before `harness`, so that the commands meet the redirected folders from the
// start.
class UserStoresTest : public ::testing::TestWithParam<Store> {
 protected:
  host_test::FreshHome home;
  test_support::CommandHarness harness{host_test::host_table()};
};

TEST_P(UserStoresTest, MissingFileAnswersTheDefaultTextAndCreatesNothing) {
  auto answer = harness.call(GetParam().load, Json::object());
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, Json(GetParam().missing_text));
  EXPECT_FALSE(fs::exists(home.data_dir()));
}

TEST_P(UserStoresTest, TextsComeBackByteForByte) {
  // Neither command parses or normalises the text: broken JSON and CR LF line ends must survive.
  // Each text is saved over the one before, so leftovers of a longer predecessor would show too.
  const std::string texts[] = {
      R"({"tabs":[{"path":"/home/ана/Документы"}],"active":0})", "not json at all {", "line one\r\nline two\n",
      // as the page's JSON.stringify writes names
      R"([{"path":"/x/bad\udcff\udcfe","name":"bad\ufffd\ufffd"},{"path":"/x/\u00e9�"}])",
      "",  // an empty file loads as the empty text, not the default
  };
  for (const std::string& text : texts) {
    auto saved = harness.call(GetParam().save, Json{{"data", text}});
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.value, Json(nullptr));
    // The file is read directly as well as through the load command, so that a change made on
    // saving and undone on loading cannot stay hidden.
    EXPECT_EQ(read_bytes(home.data_dir() / GetParam().file), text);
    auto loaded = harness.call(GetParam().load, Json::object());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.value, Json(text));
  }
}

TEST_P(UserStoresTest, SavingCreatesTheDataFolderWithItsParents) {
  // The variable changes after the harness was built, and the save still follows it, so the folder
  // is looked up at the time of the call. The destructor of `home` puts the former value back.
  setenv("XDG_CONFIG_HOME", (home.root() / "deep" / "er" / "config").c_str(), 1);
  ASSERT_TRUE(harness.call(GetParam().save, Json{{"data", "[1]"}}).ok);
  // The path is spelled out because home.data_dir() still points to the first config folder.
  EXPECT_EQ(read_bytes(home.root() / "deep/er/config/velmora-labs" / GetParam().file), "[1]");
}

TEST_P(UserStoresTest, UnreadableFileFailsWithTheReadError) {
  const std::string prefix = std::string("Cannot read ") + GetParam().noun + ": ";
  // A folder with the file's name makes the read itself fail, with the system's error 21.
  fs::create_directories(home.data_dir() / GetParam().file);
  auto folder = harness.call(GetParam().load, Json::object());
  EXPECT_FALSE(folder.ok);
  EXPECT_EQ(folder.error, prefix + "Is a directory (os error 21)");

  // The folder is empty, so a plain remove is enough, and it must go before a file can take its
  // name.
  fs::remove(home.data_dir() / GetParam().file);
  // 0xC3 opens a two-byte sequence, but 0x28 is "(" and cannot continue it, so the text is not
  // UTF-8. The load fails rather than replacing the bytes, and the file stays as it was.
  write_bytes(home.data_dir() / GetParam().file, "ok \xC3\x28 broken");
  auto invalid = harness.call(GetParam().load, Json::object());
  EXPECT_FALSE(invalid.ok);
  EXPECT_EQ(invalid.error, prefix + "stream did not contain valid UTF-8");
  EXPECT_EQ(read_bytes(home.data_dir() / GetParam().file), "ok \xC3\x28 broken");
}

// A store far larger than the page ever writes is refused unread.
TEST_P(UserStoresTest, FilesBeyondTheLimitAreRefusedUnread) {
  const fs::path target = home.data_dir() / GetParam().file;
  write_bytes(target, "[");
  // 2 << 30 is 2 GiB, 32 times the limit of 64 MiB.
  fs::resize_file(target, std::uintmax_t{2} << 30);  // sparse: nothing to read but its length
  auto loaded = harness.call(GetParam().load, Json::object());
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.error, std::string("Cannot read ") + GetParam().noun + ": the file is larger than 64 MiB");

  EXPECT_EQ(fs::file_size(target), std::uintmax_t{2} << 30);
}

TEST_P(UserStoresTest, SaveFailuresNameTheirStep) {
  const fs::path target = home.data_dir() / GetParam().file;
  // A folder in the file's place lets the data folder be found but the replacement fail, so the
  // error names the store.
  fs::create_directories(target);
  auto over_folder = harness.call(GetParam().save, Json{{"data", "x"}});
  EXPECT_FALSE(over_folder.ok);
  EXPECT_EQ(over_folder.error, std::string("Cannot save ") + GetParam().noun + ": Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(target));

  write_bytes(home.root() / "config-file", "");
  // Now the config home is a regular file, so the failure comes one step earlier, when the data
  // folder is to be created. That message is the same for both stores.
  setenv("XDG_CONFIG_HOME", (home.root() / "config-file").c_str(), 1);
  auto no_folder = harness.call(GetParam().save, Json{{"data", "x"}});
  EXPECT_FALSE(no_folder.ok);
  EXPECT_EQ(no_folder.error, "Cannot create config dir: Not a directory (os error 20)");
}

// Nor is one written that could not be read back; the stored one stays.
TEST(UserStoresLimit, TextsLargerThanIsReadBackAreNotSaved) {
  host_test::FreshHome home;
  // The shift binds tighter than the |, so this is 67108864 | 1 = 67108865 bytes, one more than 64
  // MiB. Spaces are valid UTF-8, which leaves the size as the only reason to refuse.
  const std::string too_large(std::size_t{64} << 20 | 1, ' ');
  for (const auto& [save, noun] :
       {std::pair{&host::save_session, "session"}, std::pair{&host::save_bookmarks, "bookmarks"}}) {
    // A good text is stored first, so that the loads at the end can show that the refused save did
    // not touch it.
    ASSERT_TRUE(save("[]"));
    auto saved = save(too_large);
    ASSERT_FALSE(saved) << noun;
    EXPECT_EQ(saved.error().text,
              std::string("Cannot save ") + noun + ": the text is larger than 64 MiB, the most that is read back");
  }
  EXPECT_EQ(host::load_session().value(), "[]");
  EXPECT_EQ(host::load_bookmarks().value(), "[]");
}

// A call's lone surrogates are bytes of names: a text holding them raw would not read back.
TEST(UserStoresLimit, TextsThatAreNotUtf8AreNotSaved) {
  host_test::FreshHome home;
  for (const auto& [save, noun] :
       {std::pair{&host::save_session, "session"}, std::pair{&host::save_bookmarks, "bookmarks"}}) {
    ASSERT_TRUE(save("[]"));
    // The byte 0xFF occurs nowhere in valid UTF-8.
    auto saved = save("[\"/x/bad\xFF\"]");
    ASSERT_FALSE(saved) << noun;
    EXPECT_EQ(saved.error().text,
              std::string("Cannot save ") + noun + ": the text is not valid UTF-8, as it is read back");
  }
  EXPECT_EQ(host::load_session().value(), "[]");
  EXPECT_EQ(host::load_bookmarks().value(), "[]");
}

TEST(ReadWholeFile, TakesTheLimitItselfAndRefusesOneByteMore) {
  host_test::FreshHome home;
  const fs::path file = home.root() / "ten";
  write_bytes(file, "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. A limit far above
  // the size changes nothing in the result.
  EXPECT_EQ(host::read_whole_file(file.string(), 10).value(), "0123456789");
  auto over = host::read_whole_file(file.string(), 9);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text, "the file is larger than 9 bytes");
  EXPECT_EQ(host::read_whole_file(file.string(), 1 << 20).value(), "0123456789");
}

// The noun becomes the last part of each test's name, as in /session, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stores, UserStoresTest, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.noun); });

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted to compare reliably.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteFileAtomically, ReplacesTheContentAndLeavesNothingBeside) {
  host_test::FreshHome home;
  const fs::path target = home.root() / "store.json";
  // The old content is longer than the new, so writing over it without cutting it off would leave
  // a visible tail.
  write_bytes(target, "old and longer content");
  ASSERT_TRUE(platform::write_file_atomically(target.string(), "new"));
  EXPECT_EQ(read_bytes(target), "new");
  // `home` only names its folders and does not create them, so any second name here would be a
  // leftover of the write.
  EXPECT_EQ(names_in(home.root()), std::vector<std::string>{"store.json"});
}

// A write that runs out of room (a full disk, here a file-size limit) keeps the old content whole.
TEST(WriteFileAtomically, FailedWriteKeepsTheOldContent) {
  host_test::FreshHome home;
  const fs::path target = home.root() / "store.json";
  write_bytes(target, "old");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with error 27 instead,
  // which is the case wanted here.
  auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it may be raised again afterwards. The 1000 bytes written
  // below go well past 16.
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  auto written = platform::write_file_atomically(target.string(), std::string(1000, 'x'));
  // Limit and handler belong to the whole process, so they are put back before the first ASSERT,
  // which could leave the test early and keep them for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "File too large (os error 27)");
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(names_in(home.root()), std::vector<std::string>{"store.json"});
}

TEST(WriteFileAtomically, ALinkedFileStaysLinked) {
  host_test::FreshHome home;
  const fs::path target = home.root() / "dotfiles" / "store.json";
  write_bytes(target, "old");
  // The write goes through the link's path. Renaming a new file onto that path would replace the
  // link with a plain file and leave the linked one old, so both are checked.
  fs::create_symlink(target, home.root() / "store.json");
  ASSERT_TRUE(platform::write_file_atomically((home.root() / "store.json").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(home.root() / "store.json"));
  EXPECT_EQ(read_bytes(target), "new");
}

TEST(WriteFileAtomically, MissingFolderFailsWithTheSystemText) {
  host_test::FreshHome home;
  // Unlike the save commands, this function does not create the parent folder; it passes on the
  // system's error 2.
  auto written = platform::write_file_atomically((home.root() / "absent" / "f").string(), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "No such file or directory (os error 2)");
}

}  // namespace
