// The per-user data folder ("velmora-labs" in the roaming application-data folder) and the
// fixed names inside it. Resolved anew at every use; resolving creates nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

std::optional<std::string> data_dir();
// data_dir() joined with "logs".
std::optional<std::string> logs_dir();

// True when the argument list (program path included) holds exactly "--purge-userdata"; the
// data folder is then deleted recursively, every error ignored.
bool purge_user_data_if_asked(const std::vector<std::string>& argv);

}  // namespace host
