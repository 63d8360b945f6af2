// A debounced watch of one folder's entries (not below it), on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace shell {

class FolderWatcher {
 public:
  // Paths of the entries that changed since the last notice, in the order they first changed;
  // the folder's own path when the folder itself changed or the names were lost.
  using Notify = std::function<void(std::vector<std::string> paths)>;

  // Watches the folder `path`; `notify` runs on the watcher's thread `delay` after the first
  // change not yet reported. Fails as the folder cannot be watched ("not a folder: <path>").
  static Result<std::unique_ptr<FolderWatcher>> start(const std::string& path, std::chrono::milliseconds delay,
                                                      Notify notify);

  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;
  // Ends the watch: once this returns, `notify` is not running and never runs again.
  ~FolderWatcher();

 private:
  struct State;
  explicit FolderWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace shell
