// Depth-first, pre-order walk below a folder, shared by search and folder size. Only real
// folders are entered (a link is delivered, never followed, except a link given as the start),
// a folder met again below itself (a bind mount) is not entered twice, and unreadable folders,
// vanished entries and volumes mounted on entries that do not answer in a while (a share whose
// server is gone) are passed over silently.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/dir_listing.h"

namespace fs_services {

class WalkEntry {
 public:
  // An entry named `name` in `folder`, whose path is `parent_path`; all three must outlive it.
  WalkEntry(const std::string& parent_path, const std::string& name, unsigned depth,
            std::optional<platform::FileKind> kind, const platform::Directory& folder,
            std::optional<Result<platform::FileInfo>> info);
  // The start entry: its path and name given, its metadata known.
  WalkEntry(std::string path, std::string name, Result<platform::FileInfo> info);
  WalkEntry(const WalkEntry&) = delete;
  WalkEntry& operator=(const WalkEntry&) = delete;

  // Joined on first use: most entries of a search are never asked for it.
  const std::string& path();
  // The last component of the path; the whole start path when it has none ("/").
  const std::string& name() const { return *name_; }
  // 0 for the start path, 1 for its entries, and so on.
  unsigned depth() const { return depth_; }
  // The entry's own metadata (a link not followed), read on first use; null when it cannot be had.
  const platform::FileInfo* info();
  // A real folder (not a link to one).
  bool is_real_folder();

 private:
  const std::string* parent_;
  std::optional<std::string> path_;
  std::string own_name_;  // the start entry's; others point into their folder's listing
  const std::string* name_;
  unsigned depth_;
  std::optional<platform::FileKind> kind_;
  const platform::Directory* folder_;
  std::optional<Result<platform::FileInfo>> info_;
};

enum class WalkStep { Continue, Stop };

struct WalkOptions {
  // Deepest depth delivered; a folder at this depth is delivered but not entered.
  std::optional<unsigned> max_depth;
  // Read the metadata of every non-folder entry up front, several at once.
  bool prefetch_info = false;
  // Walk the trees of the start folder's sub-folders on several threads at once: `visit` is
  // then called from them concurrently, in no fixed order, and cannot stop the walk.
  bool parallel_subtrees = false;
};

// Calls `visit` for each entry in walk order until it answers Stop.
void walk_tree(const std::string& start, const WalkOptions& options, const std::function<WalkStep(WalkEntry&)>& visit);

}  // namespace fs_services
