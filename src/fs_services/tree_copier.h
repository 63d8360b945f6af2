// Copies files, links and folder trees to target paths (moving deletes each source item once
// its copy is in place). Folder links are copied as links, never followed. Small files of
// every source started go through one pool, so many sources copy as fast as one folder of them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "dispatch/transfer_progress.h"
#include "fs_services/file_copy_pool.h"

namespace fs_services {

class TreeCopier {
 public:
  enum class Outcome { Completed, Cancelled };

  TreeCopier(dispatch::ProgressTracker& tracker, bool moving);

  // Starts copying `source` to `target`, merging into a folder that is there already; its
  // small files may still be in flight on return. An error text ends the copy at once (the
  // files in flight finish first), and nothing is started after a cancel or a failed file.
  Result<void> start(const std::string& source, const std::string& target);
  // Waits for everything started and answers the first failure of a file in flight. A move
  // then removes the source folders it emptied. What was finished stays, and no half-written
  // file is left behind.
  Result<Outcome> finish();
  // A cancel was seen or a file failed: nothing more is started, and `finish` says which.
  bool halted() const;

 private:
  Result<void> walk(const std::string& source, const std::string& target);
  Result<void> copy_folder(const std::string& source, const std::string& target);
  Result<void> copy_file(const std::string& source, const std::string& target);
  Result<void> copy_link(const std::string& source, const std::string& target);
  Result<void> finish_item(const std::string& source, const std::string& name);
  FileCopyPool& pool();

  dispatch::ProgressTracker& tracker_;
  bool moving_;
  std::atomic<bool> stopped_{false};
  std::vector<std::string> emptied_folders_;
  std::unique_ptr<FileCopyPool> pool_;
};

}  // namespace fs_services
