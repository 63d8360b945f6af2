#include "common/path_rules.h"
#include "platform/posix/mount_table.h"
#include "platform/volume_places.h"

namespace platform {

VolumePlaces VolumePlaces::read() {
  std::vector<Mount> mounts;
  for (auto& mount : posix::read_mount_table()) {
    // "/8:1" and the folder of that file system mounted here: what every name of it shares.
    std::string place = common::path_rules::without_trailing_separators("/" + mount.device + mount.root);
    mounts.push_back(Mount{std::move(mount.mount_point), std::move(place)});
  }
  return VolumePlaces(std::move(mounts));
}

}  // namespace platform
