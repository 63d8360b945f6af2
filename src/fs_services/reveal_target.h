// Which folder to show, and which item to select in it, for a path; shortcuts are followed.
#pragma once

#include <string>

#include "common/json.h"
#include "common/result.h"

namespace fs_services {

struct RevealTarget {
  std::string dir;     // the folder to open
  std::string select;  // the full path of the item to select in it
};
void to_json(Json& json, const RevealTarget& target);

// The folder and item for `path`; a readable shortcut (".lnk") is replaced by its existing
// target. Fails with "No parent directory" for a root or an empty path.
Result<RevealTarget> resolve_reveal_target(const std::string& path);

}  // namespace fs_services
