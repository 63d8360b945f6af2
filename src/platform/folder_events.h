// Changes to the entries of one folder as the system reports them: not below it, not debounced.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform {

struct FolderChange {
  enum class Kind {
    created,
    removed,
    moved_out,    // renamed away, or to another name in the folder (then a moved_in follows)
    moved_in,     // renamed into the folder or within it
    modified,     // contents or metadata
    folder_gone,  // the folder itself was removed or moved; nothing more will be reported
    overflow,     // the system dropped changes; the names are unknown
  };
  Kind kind;
  std::string name;  // the entry's name in the folder; empty for the folder itself and for overflow
};

class FolderEvents {
 public:
  // Starts reporting changes to the entries of the folder `path`; fails with "not a folder: <path>"
  // when `path` is something else, or with the system's text.
  static Result<std::unique_ptr<FolderEvents>> open(const std::string& path);

  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;
  // Ends the watch and frees what the system holds for it.
  ~FolderEvents();

  // Changes reported since the last call, waiting up to `timeout` (none: without end) for the
  // first; empty when the time passed or `interrupt` was called. One thread at a time.
  Result<std::vector<FolderChange>> wait(std::optional<std::chrono::milliseconds> timeout);
  // Makes the current or the next `wait` return at once. Callable from any thread.
  void interrupt();

 private:
  struct Handles;
  explicit FolderEvents(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

}  // namespace platform
