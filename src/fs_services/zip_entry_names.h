// Which names inside an archive may be written below the destination folder, and where a link
// entry may point.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs_services {

// How a "\" in an entry's name is read: between folders, as archives made on Windows use it, or
// as a letter of the name, as names made on Unix may hold it.
enum class Backslash { Separates, Letter };

// The components of `name` ("/", and "\" where it separates; "." dropped, ".." resolved) when it
// stays below its starting point; none for NUL, a root, a drive, a climb above the start, or a
// name that leaves nothing.
std::optional<std::vector<std::string>> safe_entry_components(std::string_view name, Backslash backslash);

// True when `name` denotes a folder entry (it ends in a separator).
bool is_folder_entry_name(std::string_view name, Backslash backslash);

// The text to give the link at `link_parts` (below the destination) so that it points where
// `target` does, when that stays inside the destination whatever links it passes: climbs
// ("..") only at its start and no higher than the destination, then names. None otherwise.
std::optional<std::string> confined_link_target(const std::vector<std::string>& link_parts, std::string_view target,
                                                Backslash backslash);

}  // namespace fs_services
