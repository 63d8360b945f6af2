// Real files for tests: a fresh temporary folder per test, removed with everything in it
// afterwards, and small helpers for making and reading files, links and times. Paths are UTF-8
// with the system's own separator.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace test_support {

// The file-system path of the UTF-8 `path`, and back.
inline std::filesystem::path fs_path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The system's folder for temporary files.
inline std::string temporary_folder() { return utf8_path(std::filesystem::temp_directory_path()); }

#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif

class ScratchFolder {
 public:
  // Under the temporary folder, or under `parent` when given. `leaf`, when given, is a fixed
  // name for the folder itself (inside a random one), for tests whose outcome would depend on
  // random letters in the folder's name.
  explicit ScratchFolder(const std::string& parent = temporary_folder(), const std::string& leaf = "") {
    std::random_device seed;
    std::mt19937 random(seed());
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::filesystem::path made;
    for (int attempt = 0;; ++attempt) {
      std::string name = "fm-test-";
      for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
      made = fs_path(parent) / name;
      if (std::filesystem::create_directory(made)) break;
      if (attempt == 100) std::abort();
    }
    // Resolved, so that paths the code canonicalises compare equal to ours.
    removed_ = utf8_path(std::filesystem::canonical(made));
    root_ = leaf.empty() ? removed_ : removed_ + path_separator + leaf;
    std::filesystem::create_directories(fs_path(root_));
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(fs_path(removed_), ignored);
  }

  const std::string& root() const { return root_; }
  // `relative` below the folder; its "/" become the system's separator.
  std::string path(std::string relative) const {
    for (char& c : relative) {
      if (c == '/') c = path_separator;
    }
    return root_ + path_separator + relative;
  }

  // Writes `bytes` to `relative` (folders above it created) and answers its full path.
  std::string write(const std::string& relative, const std::string& bytes = "") const {
    const std::string full = path(relative);
    std::filesystem::create_directories(fs_path(full).parent_path());
    std::ofstream(fs_path(full), std::ios::binary) << bytes;
    return full;
  }
  // Creates the folder `relative` with those above it and answers its full path.
  std::string make_folder(const std::string& relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(fs_path(full));
    return full;
  }
  // Creates `relative` as a symbolic link to `target` and answers its full path.
  std::string make_link(const std::string& relative, const std::string& target) const {
    const std::string full = path(relative);
    std::filesystem::create_symlink(fs_path(target), fs_path(full));
    return full;
  }

 private:
  std::string removed_;  // the random folder, which holds `root_` when a leaf was asked for
  std::string root_;
};

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when something stands at `path`, a dangling link included.
inline bool exists_no_follow(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(fs_path(path), ignored));
}

// Sets the modification time of `path` (a link itself, not its target) to `seconds` since 1970.
inline void set_mtime(const std::string& path, long seconds) {
#ifdef _WIN32
  // Follows links, but the Windows tests make none.
  const auto at = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  std::filesystem::last_write_time(fs_path(path), at);
#else
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
#endif
}

}  // namespace test_support
