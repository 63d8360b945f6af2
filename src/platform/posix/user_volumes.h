// Which mounts a desktop shows as volumes, decided from the mount table alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/posix/mount_table.h"

namespace platform::posix {

// The root first, then the block-device and network volumes mounted under /media, /run/media,
// /mnt or `home`, each device once, by path. Pseudo file systems, loop images (snaps) and binds
// of a sub-folder are left out.
std::vector<drives::Volume> user_volumes(const std::vector<Mount>& mounts, const std::optional<std::string>& home);

}  // namespace platform::posix
