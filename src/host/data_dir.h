// The per-user data folder ("velmora-labs" in the roaming application-data folder) and the
// fixed names inside it. Resolved anew at every use; resolving creates nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace host {

// The data folder's path, or none when the roaming application-data folder is unknown.
std::optional<std::string> data_dir();
// data_dir() joined with "logs".
std::optional<std::string> logs_dir();

// data_dir() joined with `name`; fails with "Cannot find config directory".
Result<std::string> data_file_path(const std::string& name);

// Creates the data folder with its parents (an existing one is fine) and answers its path;
// fails with "Cannot find config directory" or "Cannot create config dir: " and the reason.
Result<std::string> create_data_dir();

// True when the argument list (program path included) holds exactly "--purge-userdata"; the
// data folder is then deleted recursively, every error ignored.
bool purge_user_data_if_asked(const std::vector<std::string>& argv);

}  // namespace host
