// A mount point where every call waits, as on a network share whose server stopped answering:
// a FUSE file system whose requests nobody reads (the tests run as root, with /dev/fuse).
// Released, every call still waiting on it fails at once.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace test_support {

class HungMount {
 public:
  explicit HungMount(std::string target) : target_(std::move(target)) {
    connection_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (connection_ < 0) return;
    const std::string options = "fd=" + std::to_string(connection_) +
                                ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid());
    mounted_ = ::mount("hung", target_.c_str(), "fuse.hung", 0, options.c_str()) == 0;
  }
  HungMount(const HungMount&) = delete;
  HungMount& operator=(const HungMount&) = delete;
  ~HungMount() { release(); }

  bool mounted() const { return mounted_; }

  // Detaches the mount and ends its connection: what waits on it fails.
  void release() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
    mounted_ = false;
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  std::string target_;
  int connection_ = -1;
  bool mounted_ = false;
};

}  // namespace test_support
