// The metadata of the entries of one folder on which volumes are mounted. A volume that stopped
// answering (a share whose server is gone) holds a query of its mount point forever: each is a
// bounded query (fs_services/bounded_query.h), waited for until one deadline, so that a dead
// volume holds one thread, however often the folder around it is listed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fs_services/bounded_query.h"
#include "platform/file_info.h"

namespace fs_services {

// How long a listing waits for the volumes mounted on its entries.
inline constexpr std::chrono::seconds mount_point_wait{2};

class MountPointQueries {
 public:
  // Starts the queries of the entries `names` of the folder `folder`, to be waited for until
  // `wait` from now.
  MountPointQueries(const std::string& folder, const std::vector<std::string>& names,
                    std::chrono::milliseconds wait = mount_point_wait);

  // True when `name` is one of the entries queried.
  bool holds(const std::string& name) const { return !pending_.empty() && pending_.count(name) != 0; }

  // The metadata of the entry `name` (one it holds, a link not followed), or none when its
  // volume has not answered by the deadline or failed to (a share whose connection is gone).
  std::optional<platform::FileInfo> wait_for(const std::string& name) const;

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::unordered_map<std::string, BoundedQuery<platform::FileInfo>> pending_;
};

}  // namespace fs_services
