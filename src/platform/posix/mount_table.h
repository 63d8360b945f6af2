// The mounts of this process, from /proc/self/mountinfo.
#pragma once

#include <string>
#include <vector>

namespace platform::posix {

struct Mount {
  std::string device;       // "major:minor"
  std::string root;         // the folder of the file system mounted here ("/" unless a bind of a part)
  std::string mount_point;  // unescaped
  std::string fs_type;
  std::string source;  // e.g. "/dev/sda1"
};

// Every mount, in the table's order; empty when the table cannot be read.
std::vector<Mount> read_mount_table();

// Parses one line of the table; false for a malformed one.
bool parse_mount_line(const std::string& line, Mount& out);

// True for kernel and virtual file systems that hold no user files.
bool is_pseudo_file_system(const std::string& fs_type);

}  // namespace platform::posix
