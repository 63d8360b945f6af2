// A throw-away HOME and XDG_CONFIG_HOME for one test, with small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scratch_folder.h"

namespace host_test {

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

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_bytes(const std::filesystem::path& path) { return test_support::read_file(path); }

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace host_test
