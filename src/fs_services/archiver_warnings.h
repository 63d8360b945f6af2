// What an archiver names in the warnings it prints when it ends with status 1: the items it
// could not read, each with the cause.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fs_services {

struct ArchiverWarning {
  std::string path;   // as the archiver printed it, without a folder's trailing "/"
  std::string cause;  // the system's text ("Permission denied")
};

// 7-Zip lists its warnings under "Scan WARNINGS for files and folders:" and "WARNINGS for
// files:" as "path : errno=N : cause". Output without such a list (another archiver's) gives one
// warning that names its "WARNING" lines, or its last line, as the path.
std::vector<ArchiverWarning> archiver_warnings(std::string_view output);

}  // namespace fs_services
