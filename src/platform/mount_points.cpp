/*
 * Splits each mounted path once into its folder and its last name, so that asking for the entries
 * of a folder is a binary search in a sorted list.
 */
#include "platform/mount_points.h"

#include <algorithm>

#include "common/path_rules.h"

namespace platform {

MountPoints::MountPoints(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (auto parent = common::path_rules::parent(path))
      entries_.emplace_back(*parent, common::path_rules::file_name(path));
  }
  std::sort(entries_.begin(), entries_.end());
  entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

std::vector<std::string> MountPoints::names_in(std::string_view folder) const {
  // Pairs sort by folder first, so the entries of one folder lie side by side, in name order.
  const auto first = std::lower_bound(entries_.begin(), entries_.end(), folder,
                                      [](const auto& entry, std::string_view key) { return entry.first < key; });
  std::vector<std::string> names;
  for (auto at = first; at != entries_.end() && at->first == folder; ++at) names.push_back(at->second);
  return names;
}

}  // namespace platform
