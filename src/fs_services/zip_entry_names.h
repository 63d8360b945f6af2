// Which names inside an archive may be written below the destination folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs_services {

// The components of `name` ("/" and "\" both separate, "." dropped, ".." resolved) when it
// stays below its starting point; none for NUL, a root, a drive, a climb above the start,
// or a name that leaves nothing.
std::optional<std::vector<std::string>> safe_entry_components(std::string_view name);

// True when `name` denotes a folder entry (it ends in "/" or "\").
bool is_folder_entry_name(std::string_view name);

}  // namespace fs_services
