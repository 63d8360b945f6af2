// A fresh home for one cloud drive test: its own data folder and temporary folder, no session bus
// unless the test runs under with_keyring.sh, the cloud commands behind the real dispatcher, and
// settings that point the commands at servers on this computer. On Windows the data folder and
// the Downloads folder are the profile's own (no variable moves them): there the tests take turns
// and each starts and ends without the cloud drive's folder in Downloads.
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
#include "platform/known_folders.h"
#include "support/scratch_folder.h"
#include "support/command_harness.h"
#include "support/loopback_server.h"

namespace cloud_test {

namespace fs = std::filesystem;

// A registration of the provider's form.
inline constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
inline constexpr const char* kClientSecret = "GOCSPX-abcdefghijklmnopqrstuvwxyzAB";

// The cloud commands, and the cancellation that downloads answer to.
inline void add_commands_under_test(dispatch::CommandTable& table) {
  cloud_drive::add_cloud_drive_commands(table);
  fs_services::add_transfer_commands(table);
}

// True when saved tokens are sealed: always on Windows, here only with a keyring to answer.
inline bool sealing_expected() {
#ifdef _WIN32
  return true;
#else
  const char* flag = std::getenv("FM_TEST_KEYRING");
  return flag != nullptr && std::string(flag) == "1";
#endif
}

class CloudTest : public ::testing::Test {
 protected:
  CloudTest() {
#ifdef _WIN32
    // GetTempPathW reads TMP first.
    set("TMP", temp_.root());
    clear_saved_folder();
#else
    if (!sealing_expected()) {
      set("XDG_RUNTIME_DIR", runtime_.root());
      unset("DBUS_SESSION_BUS_ADDRESS");
    }
    set("TMPDIR", temp_.root());
    set("XDG_CACHE_HOME", cache_.root());
#endif
    set("FM_GOOGLE_CLIENT_ID", kClientId);
    set("FM_GOOGLE_CLIENT_SECRET", kClientSecret);
  }

#ifdef _WIN32
  ~CloudTest() override { clear_saved_folder(); }
#endif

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

  void set(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<test_support::ScopedEnv>(name, value.c_str()));
  }
  void unset(const std::string& name) { env_.push_back(std::make_unique<test_support::ScopedEnv>(name, nullptr)); }

  fs::path token_file() const { return home.data_dir() / "google_tokens.json"; }
  // The test's own temporary folder, outside the download folders.
  const std::string& temp_dir() const { return temp_.root(); }
  // Where the temporary download folder goes: the temporary folder on Windows, the cache
  // folder here.
  const std::string& own_temp_dir() const {
#ifdef _WIN32
    return temp_.root();
#else
    return cache_.root();
#endif
  }
  std::string downloads_dir() const {
#ifdef _WIN32
    return platform::known_folders::path_of(platform::known_folders::Folder::Downloads).value();
#else
    return home.root().string() + "/home/Downloads";
#endif
  }

  host_test::FreshHome home;
  test_support::CommandHarness harness{test_support::table_of(add_commands_under_test)};

 private:
#ifdef _WIN32
  void clear_saved_folder() const {
    std::error_code ignored;
    fs::remove_all(test_support::fs_path(downloads_dir()) / "Google Drive", ignored);
  }
#else
  test_support::ScratchFolder runtime_;
  test_support::ScratchFolder cache_;
#endif
  test_support::ScratchFolder temp_;
  std::vector<std::unique_ptr<test_support::ScopedEnv>> env_;
};

}  // namespace cloud_test
