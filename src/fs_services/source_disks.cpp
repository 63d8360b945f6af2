/*
 * Keeps a duplicate-free list of mount points under one mutex and later asks the platform whether
 * those above a source are still mounted there. Sources have to be noted before they are queried:
 * with nothing noted, the answer is false.
 */
#include "fs_services/source_disks.h"

#include <algorithm>

#include "common/path_rules.h"
#include "platform/drives.h"

namespace fs_services {

void SourceDisks::note(const std::vector<std::string>& sources) {
  // Looked up before locking, so a slow lookup holds up no other thread.
  const auto volumes = platform::drives::volumes_of(sources);
  std::lock_guard lock(mutex_);
  for (const auto& volume : volumes) {
    if (std::find(mount_points_.begin(), mount_points_.end(), volume) == mount_points_.end())
      mount_points_.push_back(volume);
  }
}

bool SourceDisks::taken_out_under(const std::string& source) const {
  std::vector<std::string> holding;
  {
    std::lock_guard lock(mutex_);
    std::copy_if(mount_points_.begin(), mount_points_.end(), std::back_inserter(holding),
                 [&](const std::string& point) { return common::path_rules::lies_in(source, point); });
  }
  // A folder no longer a mount point of its own now lies on the disk below it.
  return std::any_of(holding.begin(), holding.end(), [](const std::string& point) {
    // A noted /media/usb that now resolves to / counts as taken out.
    const auto now = platform::drives::volumes_of({point});
    return now.empty() || now.front() != point;
  });
}

}  // namespace fs_services
