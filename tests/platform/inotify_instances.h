// A fresh folder to watch, and what the process holds of the system's folder watches.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

class WatchedFolder {
 public:
  WatchedFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/fm-watch-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
  }
  WatchedFolder(const WatchedFolder&) = delete;
  WatchedFolder& operator=(const WatchedFolder&) = delete;
  ~WatchedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  void write(const std::string& relative, const std::string& text = "x") const {
    std::ofstream(path(relative), std::ios::binary) << text;
  }

 private:
  std::string root_;
};

// How many inotify instances this process has open.
inline int open_inotify_instances() {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    auto target = std::filesystem::read_symlink(entry.path(), unreadable);
    if (!unreadable && target.string() == "anon_inode:inotify") ++count;
  }
  return count;
}

}  // namespace test_support
