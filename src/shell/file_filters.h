// The filters a page gives a file chooser: each a name and the file endings it shows, turned
// into the chooser's patterns.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // one per extension, in the order given
};

// "*.[pP][nN][gG]" for "png": the chooser's patterns compare letter case, extensions do not.
// "*" stands for every file; an extension holds ASCII letters, digits and . - _ + only.
Result<std::string> extension_pattern(const std::string& extension);

// Reads the optional `filters` of a chooser's options: a list of {name, extensions}.
Result<std::vector<FileFilter>> read_file_filters(const Json& options);

}  // namespace shell
