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

// Where the volumes holding `paths` are mounted, each once, in the order of the paths; told
// from the paths' text and the mount table alone: nothing on a volume is asked, so one that
// stopped answering holds no caller. Paths that name no volume (relative ones) give none.
std::vector<std::string> volumes_of(const std::vector<std::string>& paths);

}  // namespace platform::drives
