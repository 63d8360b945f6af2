// The places a user sees as drives: drive letters on Windows; here the root folder and the
// mounted volumes a desktop shows.
#pragma once

#include <string>
#include <vector>

namespace platform::drives {

struct Volume {
  std::string name;  // what the user calls it: "Disk (/)", a volume's folder name
  std::string path;  // where it is mounted
};

// The root first, then the other volumes by path.
std::vector<Volume> list_volumes();

}  // namespace platform::drives
