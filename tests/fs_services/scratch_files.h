// Real files for the file-system tests: a fresh temporary folder per test, removed with everything
// in it afterwards, and small helpers for making files, links, times and environment values.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace test_files {

class ScratchFolder {
 public:
  // `leaf`, when given, is a fixed name for the folder itself (inside a random one), for tests
  // whose outcome would depend on random letters in the folder's name.
  explicit ScratchFolder(const std::string& parent = "/tmp", const std::string& leaf = "") {
    std::string pattern = parent + "/fs-test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    removed_ = pattern;
    path_ = leaf.empty() ? pattern : pattern + "/" + leaf;
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(removed_, ignored);
  }

  const std::string& path() const { return path_; }
  // `relative` below the folder.
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `content` to `relative`, creating parent folders; answers the full path.
  std::string file(const std::string& relative, const std::string& content = "") const {
    const std::string full = at(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string folder(const std::string& relative) const {
    const std::string full = at(relative);
    std::filesystem::create_directories(full);
    return full;
  }
  std::string link(const std::string& relative, const std::string& target) const {
    const std::string full = at(relative);
    std::filesystem::create_symlink(target, full);
    return full;
  }

 private:
  std::string removed_;
  std::string path_;
};

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists_no_follow(const std::string& path) {
  struct stat data {};
  return lstat(path.c_str(), &data) == 0;
}

// Sets the modification time of `path` to `seconds` since 1970.
inline void set_mtime(const std::string& path, long seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Sets an environment variable for the lifetime of the object, restoring the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value != nullptr) setenv(name_.c_str(), value, 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace test_files
