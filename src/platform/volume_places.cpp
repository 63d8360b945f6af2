/*
 * Finds the deepest mount holding a path and rewrites the path onto that mount's place, so names
 * reaching one folder through different mounts agree.
 */
#include "platform/volume_places.h"

#include "common/path_rules.h"

namespace platform {

const VolumePlaces::Mount* VolumePlaces::holding(std::string_view path) const {
  const Mount* deepest = nullptr;
  for (const Mount& mount : mounts_) {
    // Two holding points of equal length are the same point mounted over; `>=` picks the later
    // entry, which hides the earlier.
    if (common::path_rules::lies_in(path, mount.point) &&
        (deepest == nullptr || mount.point.size() >= deepest->point.size()))
      deepest = &mount;
  }
  return deepest;
}

std::string VolumePlaces::volume_of(std::string_view path) const {
  const Mount* mount = holding(path);
  return mount != nullptr ? mount->point : common::path_rules::root_of(path);
}

std::string VolumePlaces::place_of(std::string_view path) const {
  const Mount* mount = holding(path);
  if (mount == nullptr) return std::string(path);
  // With `/mnt/a` placed at `/8:1/x`, `/mnt/a/b` leaves `b` and gives `/8:1/x/b`.
  std::string_view below = path.substr(mount->point.size());
  while (below.starts_with('/')) below.remove_prefix(1);
  return below.empty() ? mount->place : common::path_rules::join(mount->place, below);
}

bool VolumePlaces::is_mount_point(std::string_view path) const {
  for (const Mount& mount : mounts_) {
    if (mount.point == path) return true;
  }
  return false;
}

}  // namespace platform
