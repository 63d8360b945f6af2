// A throw-away HOME and XDG_CONFIG_HOME for one test, with small file helpers. On Windows no
// variable moves the roaming folder: there the tests that use it take turns (a resource lock in
// the test list), and each starts and ends without the data folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#ifdef _WIN32
#include "platform/known_folders.h"
#else
#include "support/scratch_folder.h"
#endif

namespace host_test {

#ifdef _WIN32
class FreshHome {
 public:
  FreshHome() { clear(); }
  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;
  ~FreshHome() { clear(); }

  std::filesystem::path data_dir() const { return data_dir_; }
  std::filesystem::path logs_dir() const { return data_dir() / "logs"; }
  std::filesystem::path log_file() const { return logs_dir() / "errors.log"; }

 private:
  static std::filesystem::path roaming() {
    const std::string utf8 = platform::known_folders::path_of(platform::known_folders::Folder::RoamingAppData).value();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
  void clear() const {
    std::error_code ignored;
    std::filesystem::remove_all(data_dir_, ignored);
  }

  std::filesystem::path data_dir_{roaming() / "velmora-labs"};
};
#else
class FreshHome {
 public:
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_dir() const { return root_ / "config" / "velmora-labs"; }
  std::filesystem::path logs_dir() const { return data_dir() / "logs"; }
  std::filesystem::path log_file() const { return logs_dir() / "errors.log"; }

 private:
  // Sets an environment variable for the test's length and puts the old value back.
  class ScopedEnv {
   public:
    ScopedEnv(const char* name, const std::filesystem::path& value) : name_(name) {
      if (const char* old = std::getenv(name)) saved_ = old;
      setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
      if (saved_) {
        setenv(name_, saved_->c_str(), 1);
      } else {
        unsetenv(name_);
      }
    }

   private:
    const char* name_;
    std::optional<std::string> saved_;
  };

  test_support::ScratchFolder scratch_;
  std::filesystem::path root_{scratch_.root()};
  ScopedEnv home_{"HOME", root_ / "home"};
  ScopedEnv config_{"XDG_CONFIG_HOME", root_ / "config"};
};
#endif

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace host_test
