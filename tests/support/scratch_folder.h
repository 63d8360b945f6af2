// Real files for tests: a fresh temporary folder per test, removed with everything in it
// afterwards, and small helpers for making and reading files, links and times.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

class ScratchFolder {
 public:
  // Under the temporary folder, or under `parent` when given. `leaf`, when given, is a fixed
  // name for the folder itself (inside a random one), for tests whose outcome would depend on
  // random letters in the folder's name.
  explicit ScratchFolder(const std::string& parent = std::filesystem::temp_directory_path().string(),
                         const std::string& leaf = "") {
    std::string pattern = parent + "/fm-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // Resolved, so that paths the code canonicalises compare equal to ours.
    removed_ = std::filesystem::canonical(pattern).string();
    root_ = leaf.empty() ? removed_ : removed_ + "/" + leaf;
    std::filesystem::create_directories(root_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(removed_, ignored);
  }

  const std::string& root() const { return root_; }
  // `relative` below the folder.
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes `bytes` to `relative` (folders above it created) and answers its full path.
  std::string write(const std::string& relative, const std::string& bytes = "") const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  // Creates the folder `relative` with those above it and answers its full path.
  std::string make_folder(const std::string& relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(full);
    return full;
  }
  // Creates `relative` as a symbolic link to `target` and answers its full path.
  std::string make_link(const std::string& relative, const std::string& target) const {
    const std::string full = path(relative);
    std::filesystem::create_symlink(target, full);
    return full;
  }

 private:
  std::string removed_;  // the random folder, which holds `root_` when a leaf was asked for
  std::string root_;
};

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when something stands at `path`, a dangling link included.
inline bool exists_no_follow(const std::string& path) {
  struct stat data {};
  return lstat(path.c_str(), &data) == 0;
}

// Sets the modification time of `path` (a link itself, not its target) to `seconds` since 1970.
inline void set_mtime(const std::string& path, long seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace test_support
