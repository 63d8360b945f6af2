// A disk of the kinds sticks and memory cards carry, made for one test: an image file formatted
// as exFAT, FAT32 or NTFS, mounted through a FUSE driver or the kernel's own (the tests run as
// root, with /dev/fuse and loop devices), and unmounted and thrown away afterwards. Where the
// tools or the driver cannot be had, `skip_reason` says which, for GTEST_SKIP.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch_folder.h"

namespace test_support {

enum class DiskFormat { ExFat, Fat32, Ntfs };
enum class DiskDriver { Fuse, Kernel };

struct DiskKind {
  const char* label;
  DiskFormat format;
  DiskDriver driver;
  // Names that differ only in letter case are one name on it.
  bool holds_case_as_one;
};

// Every disk kind the tests try; the kernel has no NTFS driver these tests rely on.
inline const std::vector<DiskKind>& disk_kinds() {
  static const std::vector<DiskKind> kinds{{"ExFatFuse", DiskFormat::ExFat, DiskDriver::Fuse, true},
                                           {"Fat32Fuse", DiskFormat::Fat32, DiskDriver::Fuse, true},
                                           {"NtfsFuse", DiskFormat::Ntfs, DiskDriver::Fuse, false},
                                           {"ExFatKernel", DiskFormat::ExFat, DiskDriver::Kernel, true},
                                           {"Fat32Kernel", DiskFormat::Fat32, DiskDriver::Kernel, true}};
  return kinds;
}

// The disk kinds that `wanted` takes.
inline std::vector<DiskKind> disk_kinds_where(const std::function<bool(const DiskKind&)>& wanted) {
  std::vector<DiskKind> kinds;
  std::copy_if(disk_kinds().begin(), disk_kinds().end(), std::back_inserter(kinds), wanted);
  return kinds;
}

// How a test's name shows the kind.
inline void PrintTo(const DiskKind& kind, std::ostream* out) { *out << kind.label; }

class DiskImage {
 public:
  DiskImage(const DiskKind& kind, std::uint64_t megabytes) {
    image_ = scratch_.path("disk.img");
    mount_point_ = scratch_.make_folder("mounted");
    if (!make_image(kind, megabytes)) return;
    mounted_ = kind.driver == DiskDriver::Fuse ? mount_with_fuse(kind.format) : mount_with_kernel(kind.format);
  }
  DiskImage(const DiskImage&) = delete;
  DiskImage& operator=(const DiskImage&) = delete;
  ~DiskImage() {
    if (mounted_ && ::umount2(mount_point_.c_str(), 0) != 0) ::umount2(mount_point_.c_str(), MNT_DETACH);
    if (!loop_device_.empty()) run({"losetup", "-d", loop_device_});
  }

  // Empty once mounted; else why the disk could not be had.
  const std::string& skip_reason() const { return skip_reason_; }
  // Where the disk is mounted.
  const std::string& root() const { return mount_point_; }
  // Writes `bytes` to `relative` on the disk (folders above it made); answers its full path.
  std::string write(const std::string& relative, const std::string& bytes = "") const {
    return scratch_.write("mounted/" + relative, bytes);
  }
  std::string make_folder(const std::string& relative) const { return scratch_.make_folder("mounted/" + relative); }

  // Takes the disk away at once, as `umount -l` does when a stick is pulled out: the folder it
  // was mounted on is an empty folder again.
  void take_out() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  // Runs `argv`; its output when it ended with 0, else none, and `skip_reason_` says why.
  bool run(const std::vector<std::string>& argv, std::string* output = nullptr) {
    if (platform::process::find_on_path(argv[0]).empty()) {
      skip_reason_ = argv[0] + " is not installed";
      return false;
    }
    auto finished = platform::process::run_and_wait(argv);
    if (finished && finished->exit_code == 0) {
      if (output != nullptr) *output = finished->output;
      return true;
    }
    skip_reason_ = argv[0] + " failed: " + (finished ? finished->output : finished.error().text);
    return false;
  }

  bool make_image(const DiskKind& kind, std::uint64_t megabytes) {
    if (!run({"truncate", "-s", std::to_string(megabytes) + "M", image_})) return false;
    switch (kind.format) {
      case DiskFormat::ExFat: return run({"mkfs.exfat", image_});
      case DiskFormat::Fat32: return run({"mkfs.vfat", "-F", "32", image_});
      case DiskFormat::Ntfs: break;
    }
    return run({"mkntfs", "-F", "-Q", image_});
  }

  bool mount_with_fuse(DiskFormat format) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      skip_reason_ = "/dev/fuse cannot be opened";
      return false;
    }
    switch (format) {
      case DiskFormat::ExFat: {
        // This driver takes a block device only.
        std::string device;
        if (!run({"losetup", "--find", "--show", image_}, &device)) return false;
        while (!device.empty() && device.back() == '\n') device.pop_back();
        loop_device_ = device;
        return run({"mount.exfat-fuse", loop_device_, mount_point_});
      }
      case DiskFormat::Fat32: return run({"fusefat", "-o", "rw+", image_, mount_point_});
      case DiskFormat::Ntfs: break;
    }
    return run({"ntfs-3g", image_, mount_point_});
  }

  bool mount_with_kernel(DiskFormat format) {
    const char* type = format == DiskFormat::ExFat ? "exfat" : format == DiskFormat::Fat32 ? "vfat" : "ntfs3";
    return run({"mount", "-t", type, "-o", "loop", image_, mount_point_});
  }

  ScratchFolder scratch_;
  std::string image_;
  std::string mount_point_;
  std::string loop_device_;
  std::string skip_reason_;
  bool mounted_ = false;
};

// A test of one disk kind, each on a disk of its own; skipped, saying why, where none can be had.
class OnDisk : public testing::TestWithParam<DiskKind> {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<DiskImage>(GetParam(), 40);
    if (!disk_->skip_reason().empty()) GTEST_SKIP() << GetParam().label << " cannot be had: " << disk_->skip_reason();
  }
  DiskImage& disk() { return *disk_; }
  const std::string& root() const { return disk_->root(); }

 private:
  std::unique_ptr<DiskImage> disk_;
};

}  // namespace test_support
