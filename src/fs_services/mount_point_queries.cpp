/*
 * Starts one bounded query per mounted entry on construction, then hands out the answers by name.
 * The deadline is set once, before the first query, so waiting for three silent volumes in turn
 * costs one wait rather than three.
 */
#include "fs_services/mount_point_queries.h"

#include "common/path_rules.h"

namespace fs_services {

MountPointQueries::MountPointQueries(const std::string& folder, const std::vector<std::string>& names,
                                     std::chrono::milliseconds wait)
    : deadline_(std::chrono::steady_clock::now() + wait) {
  for (const std::string& name : names) {
    const std::string path = common::path_rules::join(folder, name);
    // The query holds its own copy of the path, as it may outlast this loop.
    pending_.emplace(name, BoundedQuery<platform::FileInfo>(path, [path]() -> std::optional<platform::FileInfo> {
                       auto queried = platform::query_file_info(path, platform::Links::DontFollow);
                       if (!queried) return std::nullopt;
                       return std::move(*queried);
                     }));
  }
}

std::optional<platform::FileInfo> MountPointQueries::wait_for(const std::string& name) const {
  const auto found = pending_.find(name);
  if (found == pending_.end()) return std::nullopt;
  return found->second.wait_until(deadline_);
}

}  // namespace fs_services
