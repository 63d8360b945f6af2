// Copies one file, link or folder tree to a target path (moving deletes each source item once
// its copy is in place). Folder links are copied as links, never followed.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/file_copy_pool.h"
#include "fs_services/transfer_progress.h"

namespace fs_services {

class TreeCopier {
 public:
  enum class Outcome { Completed, Cancelled };

  TreeCopier(ProgressTracker& tracker, bool moving);

  // Copies `source` to `target`, merging into a folder that is there already. An error text
  // ends it at once; what was finished stays, and no half-written file is left behind.
  Result<Outcome> copy(const std::string& source, const std::string& target);

 private:
  Result<void> walk(const std::string& source, const std::string& target);
  Result<void> copy_folder(const std::string& source, const std::string& target);
  Result<void> copy_file(const std::string& source, const std::string& target);
  Result<void> copy_link(const std::string& source, const std::string& target);
  Result<void> finish_item(const std::string& source, const std::string& name);
  FileCopyPool& pool();

  ProgressTracker& tracker_;
  bool moving_;
  std::atomic<bool> stopped_{false};
  std::vector<std::string> emptied_folders_;
  std::unique_ptr<FileCopyPool> pool_;
};

}  // namespace fs_services
