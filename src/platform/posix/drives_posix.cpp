/*
 * Reads the mount table for two answers: the volumes a user would recognise, and the mount points
 * that hold given paths. For the listing, the table and the home folder go to user_volumes, which
 * works on its arguments alone and filters them through the helpers here. The path lookup skips
 * that filter, so it can name mount points that the listing leaves out.
 */
#include "platform/drives.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "platform/known_folders.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/posix_paths.h"
#include "platform/posix/user_volumes.h"

namespace platform::drives {
namespace {

constexpr std::array<std::string_view, 7> network_types{"nfs",        "nfs4", "cifs",       "smb3",
                                                        "fuse.sshfs", "9p",   "fuse.rclone"};

bool is_below(std::string_view path, std::string_view folder) {
  // The slash test keeps /mnt2 from counting as below /mnt; a folder is not below itself.
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

// Where desktops mount the volumes they show: removable media, manual mounts, the home folder.
bool in_user_place(const std::string& mount_point, const std::optional<std::string>& home) {
  if (is_below(mount_point, "/media") || is_below(mount_point, "/run/media") || is_below(mount_point, "/mnt")) {
    return true;
  }
  return home && is_below(mount_point, *home);
}

bool holds_user_files(const posix::Mount& mount) {
  if (posix::is_pseudo_file_system(mount.fs_type)) return false;
  const bool network = std::find(network_types.begin(), network_types.end(), mount.fs_type) != network_types.end();
  // /dev/sdb1 passes, /dev/loop3 does not.
  const bool block_device = mount.source.rfind("/dev/", 0) == 0 && mount.source.rfind("/dev/loop", 0) != 0;
  return network || block_device;
}

bool is_shown(const posix::Mount& mount, const std::optional<std::string>& home) {
  if (mount.mount_point == "/" || mount.root != "/") return false;  // a bind of a sub-folder is no volume
  return holds_user_files(mount) && in_user_place(mount.mount_point, home);
}

}  // namespace

std::vector<Volume> list_volumes() {
  return posix::user_volumes(posix::read_mount_table(), known_folders::path_of(known_folders::Folder::Profile));
}

std::vector<std::string> volumes_of(const std::vector<std::string>& paths) {
  const auto mounts = posix::read_mount_table();
  std::vector<std::string> volumes;
  for (const auto& path : paths) {
    // Relative and empty paths are skipped, so the answer does not line up with `paths` by index.
    if (path.empty() || path.front() != '/') continue;
    std::string deepest = "/";
    for (const auto& mount : mounts) {
      const auto& point = mount.mount_point;
      // The longest match wins: with /mnt and /mnt/usb mounted, /mnt/usb/a gives /mnt/usb. Without
      // a match "/" stays.
      if (point.size() > deepest.size() && (path == point || is_below(path, point))) deepest = point;
    }
    if (std::find(volumes.begin(), volumes.end(), deepest) == volumes.end()) volumes.push_back(std::move(deepest));
  }
  return volumes;
}

}  // namespace platform::drives

namespace platform::posix {

std::vector<drives::Volume> user_volumes(const std::vector<Mount>& mounts, const std::optional<std::string>& home) {
  using drives::Volume;
  std::vector<Volume> volumes;
  std::set<std::string> devices;
  for (const auto& mount : mounts) {
    // The device is noted only after is_shown passes, else a hidden mount would use it up and its
    // shown one would be dropped.
    if (!drives::is_shown(mount, home) || !devices.insert(mount.device).second) continue;
    volumes.push_back(Volume{last_component(mount.mount_point), mount.mount_point});
  }
  std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) { return a.path < b.path; });
  // Put in after the sort to stay first; is_shown refuses "/", so it is not listed twice.
  volumes.insert(volumes.begin(), Volume{"Disk (/)", "/"});
  return volumes;
}

}  // namespace platform::posix
