// What stands at one name of a path whose links are being followed by hand, one name at a time.
#pragma once

#include <string>

namespace platform {

struct NameAt {
  enum class What { Link, Item, Nothing };
  What what = What::Nothing;
  std::string link_target;  // of a link: as written here; in the Windows build the absolute path it reaches
};

// What stands at `path`, a link not followed: a link, another item, or nothing that answers
// (missing, or a folder above it that cannot be entered). Asks the volume `path` lies on.
NameAt name_at(const std::string& path);

}  // namespace platform
