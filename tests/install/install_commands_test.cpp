// The subsystem's commands as the page reaches them: run kinds, argument keys, the outside
// addresses that settings may point elsewhere.
#include <gtest/gtest.h>

#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "install/commands.h"
#include "support/command_harness.h"

namespace {

TEST(InstallCommandsTest, EveryCommandIsRegisteredWithItsRunKind) {
  const dispatch::CommandTable table = test_support::table_of(install::add_install_commands);
  // How each command is run is part of what this pins down: the settings of the desktop run as
  // Stores, the installer and the uninstaller as FileWork.
  const std::pair<const char*, dispatch::Runs> commands[] = {
      {"check_for_updates", dispatch::Runs::Request},  {"download_update", dispatch::Runs::Download},
      {"install_update", dispatch::Runs::FileWork},    {"uninstall_app", dispatch::Runs::FileWork},
      {"set_win_integration", dispatch::Runs::Stores}, {"get_win_integration", dispatch::Runs::Stores},
      {"set_app_icon", dispatch::Runs::Stores},        {"get_outside_address", dispatch::Runs::Stores},
  };
  for (const auto& [name, runs] : commands) {
    const dispatch::CommandRow* row = table.find(name);
    // Stops the test on a missing row, since the pointer is followed on the next line.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->runs, runs) << name;
  }
}

TEST(InstallCommandsTest, MissingOrMistypedArgumentsAreRejectedBeforeTheBody) {
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
  harness.shell.add_window("main");
  // Covers a number for a text, a null for a text, a text for a truth value, and required keys
  // left out: "feature" without "enable", and empty objects.
  const std::pair<const char*, Json> cases[] = {
      {"check_for_updates", Json{{"url", 5}}},
      {"download_update", Json::object()},
      {"install_update", Json{{"path", nullptr}}},
      {"uninstall_app", Json{{"purge", "yes"}}},
      {"set_win_integration", Json{{"feature", "win_e"}}},
      {"set_app_icon", Json::object()},
  };
  for (const auto& [name, args] : cases) {
    auto answer = harness.call(name, args);
    EXPECT_FALSE(answer.ok) << name;
    // The prefix shows that reading the arguments failed. A plain failure would not do, as
    // enabling win_e, for one, is refused by the command's own body as well.
    EXPECT_TRUE(answer.error.starts_with("invalid args `")) << name << ": " << answer.error;
  }
}

TEST(InstallCommandsTest, OutsideAddressesComeFromTheSettingsAndNothingElseDoes) {
  host_test::FreshHome home;
  test_support::ScopedEnv base{"FM_UPDATE_BASE", "http://127.0.0.1:8080/linux"};
  // Set on purpose, so that the refusal below cannot come from the value being absent.
  test_support::ScopedEnv secret{"FM_GOOGLE_CLIENT_SECRET", "hidden"};
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
  EXPECT_EQ(harness.call("get_outside_address", Json{{"key", "update_base"}}).value, "http://127.0.0.1:8080/linux");
  // An address that is known but not set answers null.
  EXPECT_EQ(harness.call("get_outside_address", Json{{"key", "report_endpoint"}}).value, nullptr);
  // A key that is no outside address is an error and not a null, even though a value is set for
  // it.
  EXPECT_FALSE(harness.call("get_outside_address", Json{{"key", "google_client_secret"}}).ok);
}

}  // namespace
