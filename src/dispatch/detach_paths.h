// Folders waiting for the further windows that will open them, by window label.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace dispatch {

class DetachPaths {
 public:
  // Stores `path` for `label`, replacing an earlier entry.
  void store(const std::string& label, const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_[label] = path;
  }
  // Removes and answers the entry of `label`, if any.
  std::optional<std::string> take(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto found = paths_.find(label);
    if (found == paths_.end()) return std::nullopt;
    std::string path = std::move(found->second);
    paths_.erase(found);
    return path;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> paths_;
};

}  // namespace dispatch
