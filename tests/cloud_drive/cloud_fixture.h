// A fresh home for one cloud drive test: its own data folder, no session bus unless the test
// runs under with_keyring.sh, the cloud commands behind the real dispatcher, and settings that
// point the commands at servers on this computer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cloud_drive/commands.h"
#include "fs_services/commands.h"
#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "support/command_harness.h"
#include "support/loopback_server.h"

namespace cloud_test {

namespace fs = std::filesystem;

// A registration of the provider's form.
inline constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
inline constexpr const char* kClientSecret = "GOCSPX-abcdefghijklmnopqrstuvwxyzAB";

// The cloud commands, and the cancellation that downloads answer to.
inline void add_commands_under_test(host::CommandTable& table) {
  cloud_drive::add_cloud_drive_commands(table);
  fs_services::add_transfer_commands(table);
}

inline bool keyring_expected() {
  const char* flag = std::getenv("FM_TEST_KEYRING");
  return flag != nullptr && std::string(flag) == "1";
}

class CloudTest : public ::testing::Test {
 protected:
  CloudTest() {
    if (!keyring_expected()) {
      set("XDG_RUNTIME_DIR", runtime_.root());
      unset("DBUS_SESSION_BUS_ADDRESS");
    }
    set("TMPDIR", home.root().string() + "/tmp");
    fs::create_directories(home.root() / "tmp");
    set("FM_GOOGLE_CLIENT_ID", kClientId);
    set("FM_GOOGLE_CLIENT_SECRET", kClientSecret);
  }

  test_support::Answer call(const std::string& name, const Json& args = Json::object()) {
    return harness.call(name, args, "main", nullptr, std::chrono::seconds(60));
  }

  // Every endpoint at `server`, the sign-in's listener on `callback_port`.
  void point_at(const test_support::LoopbackServer& server, int callback_port = 0) {
    set("FM_GOOGLE_AUTH_ENDPOINT", server.url("/o/oauth2/v2/auth"));
    set("FM_GOOGLE_TOKEN_ENDPOINT", server.url("/token"));
    set("FM_GOOGLE_API_BASE", server.url());
    set("FM_GOOGLE_SCOPE_BASE", server.url());
    if (callback_port != 0) set("FM_GOOGLE_CALLBACK_PORT", std::to_string(callback_port));
  }

  void set(const std::string& name, const std::string& value) { env_.push_back(std::make_unique<test_support::ScopedEnv>(name, value.c_str())); }
  void unset(const std::string& name) { env_.push_back(std::make_unique<test_support::ScopedEnv>(name, nullptr)); }

  fs::path token_file() const { return home.data_dir() / "google_tokens.json"; }

  host_test::FreshHome home;
  test_support::CommandHarness harness{test_support::table_of(add_commands_under_test)};

 private:
  test_support::ScratchFolder runtime_;
  std::vector<std::unique_ptr<test_support::ScopedEnv>> env_;
};

}  // namespace cloud_test
