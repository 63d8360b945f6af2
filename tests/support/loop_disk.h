// A small disk image of one file system, attached to a loop device and mounted through its
// driver, for tests of what such disks hold. Needs root, /dev/fuse, loop devices and the
// format's tools (CI has them); `missing` says what was not there.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/shell_command.h"

namespace test_support {

struct DiskFormat {
  const char* name;   // as tests print it
  const char* make;   // makes the file system on the image named after it
  const char* mount;  // mounts the device named after it on the folder named after that
};
inline constexpr DiskFormat exfat_disk{"exFAT", "mkfs.exfat", "mount.exfat-fuse"};
inline constexpr DiskFormat ntfs_disk{"NTFS", "mkntfs -F -f -q", "ntfs-3g"};

class LoopDisk {
 public:
  // The disk's image and mount point go into `folder`, which outlives the disk.
  LoopDisk(const DiskFormat& format, const std::string& folder) : root_(folder + "/disk") {
    missing_ = what_is_missing(format);
    if (!missing_.empty()) return;
    run_in(folder,
           "truncate -s 32M disk.img && " + std::string(format.make) + " disk.img >/dev/null 2>&1 && mkdir disk");
    device_ = run_in(folder, "losetup -f --show disk.img");
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
    if (device_.empty()) return;
    run_in(folder, std::string(format.mount) + " " + test_support::quoted(device_) + " disk");
    mounted_ = true;
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;
  ~LoopDisk() {
    if (mounted_) ::umount2(root_.c_str(), 0);
    // A device its driver still holds is let go once the driver ends.
    if (!device_.empty()) {
      [[maybe_unused]] const int ignored = std::system(("losetup -d " + test_support::quoted(device_)).c_str());
    }
  }

  // Empty when the disk can be had; else why not.
  const std::string& missing() const { return missing_; }
  bool mounted() const { return mounted_; }
  // The disk's top folder.
  const std::string& root() const { return root_; }

 private:
  static std::string what_is_missing(const DiskFormat& format) {
    if (geteuid() != 0) return "root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse";
    for (const std::string_view command : {format.make, format.mount, "losetup"}) {
      const std::string tool(command.substr(0, command.find(' ')));
      if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) return tool;
    }
    return {};
  }

  std::string root_;
  std::string device_;
  std::string missing_;
  bool mounted_ = false;
};

}  // namespace test_support
