// The disks that a transfer's sources were on as it began, so that a source found gone can be
// told from one whose disk was taken out meanwhile.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace fs_services {

class SourceDisks {
 public:
  // Notes the disks `sources` are on now, from one read of the mount table. Safe from any
  // thread, as is the query.
  void note(const std::vector<std::string>& sources);
  // True when a disk noted for `source` is no longer mounted where it was.
  bool taken_out_under(const std::string& source) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> mount_points_;
};

}  // namespace fs_services
