/*
 * Collects the mount point of each entry in the process's mount table, in table order.
 */
#include "platform/mount_points.h"
#include "platform/posix/mount_table.h"

namespace platform {

MountPoints MountPoints::read() {
  std::vector<std::string> paths;
  for (auto& mount : posix::read_mount_table()) paths.push_back(std::move(mount.mount_point));
  return MountPoints(paths);
}

}  // namespace platform
