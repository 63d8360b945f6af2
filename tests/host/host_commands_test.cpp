// The host's commands as the page reaches them: argument keys and order, the window hand-over
// registry, the unclean-exit marker.
#include <gtest/gtest.h>

#include "host/fresh_home.h"
#include "host/host_table.h"
#include "support/command_harness.h"

namespace {

namespace fs = std::filesystem;

// Commands are called by name, as a given window, and their effects are checked in the answer, the
// home folder and the detach registry. `call_ok` expects success and exactly one answer per call.
// It uses EXPECT because gtest's ASSERT macros return without a value, so after a failure the test
// goes on with whatever value came back. `home` precedes `harness` so that the folders are
// redirected before the table exists.
class HostCommandsTest : public ::testing::Test {
 protected:
  Json call_ok(const std::string& name, const Json& args = Json::object(), const std::string& label = "main") {
    auto answer = harness.call(name, args, label);
    EXPECT_TRUE(answer.ok) << name << ": " << answer.error;
    EXPECT_EQ(answer.times, 1) << name;
    return answer.value;
  }
  host_test::FreshHome home;
  test_support::CommandHarness harness{host_test::host_table()};
};

TEST_F(HostCommandsTest, EveryCommandIsRegisteredWithItsRunKind) {
  const dispatch::CommandTable table = host_test::host_table();
  const std::pair<const char*, dispatch::Runs> commands[] = {
      {"load_session", dispatch::Runs::Stores},        {"save_session", dispatch::Runs::Stores},
      {"load_bookmarks", dispatch::Runs::Stores},      {"save_bookmarks", dispatch::Runs::Stores},
      {"log_js_error", dispatch::Runs::Stores},        {"read_logs", dispatch::Runs::Stores},
      {"get_log_path", dispatch::Runs::Stores},        {"clear_logs", dispatch::Runs::Stores},
      {"open_logs_folder", dispatch::Runs::Stores},    {"check_unclean_exit", dispatch::Runs::Stores},
      {"mark_clean_exit", dispatch::Runs::Stores},     {"send_error_reports", dispatch::Runs::Request},
      {"store_detach_path", dispatch::Runs::OnLoop},   {"get_detach_path", dispatch::Runs::OnLoop},
      {"discard_detach_path", dispatch::Runs::OnLoop}, {"get_cli_target", dispatch::Runs::FileWork},
      {"get_cli_path", dispatch::Runs::FileWork},
  };
  // Each listed command must be present with its run kind. A command that is in the table but not
  // in this list does not fail the test.
  for (const auto& [name, runs] : commands) {
    const dispatch::CommandRow* row = table.find(name);
    // ASSERT is needed here, as the next line reads through the pointer.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->runs, runs) << name;
  }
}

TEST_F(HostCommandsTest, ArgumentsAreReadByTheirKeysInOrder) {
  struct Case {
    const char* command;
    Json args;
    const char* rejection;  // the whole text, or its start where the JSON reader describes a mismatch
  } cases[] = {
      {"save_session", Json::object(),
       "invalid args `data` for command `save_session`: command save_session missing required key data"},
      {"save_bookmarks", Json{{"data", 5}}, "invalid args `data` for command `save_bookmarks`: invalid type: "},
      {"log_js_error", Json{{"msg", "x"}},
       "invalid args `message` for command `log_js_error`: command log_js_error missing required key message"},
      {"store_detach_path", Json{{"path", "/x"}},
       "invalid args `label` for command `store_detach_path`: command store_detach_path missing required key label"},
      {"store_detach_path", Json{{"label", "detached-1"}},
       "invalid args `path` for command `store_detach_path`: command store_detach_path missing required key path"},
  };
  // The two `store_detach_path` rows each leave out one key, so the error has to name exactly that
  // one. The `log_js_error` row passes "msg", which does not stand in for "message".
  for (const auto& c : cases) {
    auto answer = harness.call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command;
    // Comparing the start lets the row with the number 5 stop at "invalid type: ", after which the
    // JSON reader's own wording follows.
    EXPECT_TRUE(answer.error.starts_with(c.rejection)) << c.command << ": " << answer.error;
  }
  // A rejected call must not have run in part: no data folder was made, and the registry holds
  // nothing for detached-1 although one call had named that label.
  EXPECT_FALSE(fs::exists(home.data_dir()));
  EXPECT_TRUE(harness.detach_paths.take("detached-1") == std::nullopt);
}

TEST_F(HostCommandsTest, DetachPathIsTakenOnceByItsWindow) {
  // Storing again under the same label replaces the path, so "/old" is never handed out below.
  EXPECT_EQ(call_ok("store_detach_path", Json{{"label", "detached-1"}, {"path", "/old"}}), Json(nullptr));
  call_ok("store_detach_path", Json{{"label", "detached-1"}, {"path", "/gone/not a folder"}});
  call_ok("store_detach_path", Json{{"label", "detached-2"}, {"path", "gdrive://root"}});

  // The entry is chosen by the label of the calling window, not by an argument. "main" has none
  // stored and gets null, and its asking leaves the others' entries in place.
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "main"), Json(nullptr));
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-2"), Json("gdrive://root"));
  // The path comes back as it was stored, without a check that the folder exists. Taking it
  // removes it, so the same call gets null the second time.
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-1"), Json("/gone/not a folder"));
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-1"), Json(nullptr));
}

TEST_F(HostCommandsTest, DiscardedDetachPathIsNeverHandedOut) {
  call_ok("store_detach_path", Json{{"label", "detached-1"}, {"path", "/a"}});
  call_ok("store_detach_path", Json{{"label", "detached-2"}, {"path", "/b"}});
  EXPECT_EQ(call_ok("discard_detach_path", Json{{"label", "detached-1"}}), Json(nullptr));
  // Discarding a label that was never stored is no error and answers null as well.
  EXPECT_EQ(call_ok("discard_detach_path", Json{{"label", "detached-9"}}), Json(nullptr));
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-1"), Json(nullptr));
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-2"), Json("/b"));
}

TEST_F(HostCommandsTest, GetDetachPathNeedsACallingWindow) {
  call_ok("store_detach_path", Json{{"label", "detached-1"}, {"path", "/x"}});
  // The empty label stands for a call that comes from no window.
  auto answer = harness.call("get_detach_path", Json::object(), "");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "current webview is not a WebviewWindow");
  // The failed call took nothing: the window that owns the path still gets it.
  EXPECT_EQ(call_ok("get_detach_path", Json::object(), "detached-1"), Json("/x"));
}

// Each line has to be a complete JSON object with a "kind"; otherwise parsing or at() throws and
// the test fails. A missing log reads as empty text and gives an empty list.
std::vector<std::string> logged_kinds(const fs::path& log) {
  std::vector<std::string> kinds;
  std::istringstream lines(host_test::read_bytes(log));
  for (std::string line; std::getline(lines, line);) kinds.push_back(Json::parse(line).at("kind"));
  return kinds;
}

TEST_F(HostCommandsTest, UncleanExitSequences) {
  // The marker file carries the state from one start to the next: `check_unclean_exit` answers
  // whether it was already there and leaves it in place, and `mark_clean_exit` removes it.
  const fs::path marker = home.logs_dir() / ".running";
  EXPECT_EQ(call_ok("mark_clean_exit"), Json(nullptr));  // no marker: nothing changes
  EXPECT_FALSE(fs::exists(home.data_dir()));

  EXPECT_EQ(call_ok("check_unclean_exit"), Json(false));  // first start ever
  EXPECT_EQ(host_test::read_bytes(marker), "1");
  // A start that finds no marker writes one but logs nothing.
  EXPECT_FALSE(fs::exists(home.log_file()));

  EXPECT_EQ(call_ok("check_unclean_exit"), Json(true));  // no unload in between
  // The marker survives a check that answers true, so each further check reports again and adds
  // its own entry, which makes two.
  EXPECT_EQ(call_ok("check_unclean_exit"), Json(true));
  EXPECT_EQ(logged_kinds(home.log_file()), (std::vector<std::string>{"unclean-exit", "unclean-exit"}));
  std::istringstream first(host_test::read_bytes(home.log_file()));
  std::string line;
  std::getline(first, line);
  EXPECT_EQ(Json::parse(line)["message"], "Previous session did not close cleanly (possible crash).");

  EXPECT_EQ(call_ok("mark_clean_exit"), Json(nullptr));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(call_ok("check_unclean_exit"), Json(false));
  // The count is still 2: after a clean exit the next check adds no entry, and the earlier ones
  // are kept.
  EXPECT_EQ(logged_kinds(home.log_file()).size(), 2u);
}

}  // namespace
