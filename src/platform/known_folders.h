// The user's well-known folders (Windows known folders; XDG base and user dirs here).
#pragma once

#include <optional>
#include <string>

namespace platform::known_folders {

// `Programs`: the user's own program launchers (the Start menu's programs on Windows, the
// applications folder of the XDG data home here).
enum class Folder { RoamingAppData, Profile, Desktop, Downloads, Documents, Pictures, Videos, Music, Programs };

// Absolute path of `folder`, or none when it cannot be resolved. Never creates anything.
std::optional<std::string> path_of(Folder folder);

// The user's temporary folder (always some absolute path).
std::string temp_dir();

// A folder for the user's passing files that no other account can make entries in: the
// temporary folder on Windows, which is the user's own there; the cache folder of the XDG base
// dirs here, since the temporary folder here is shared by every account (anyone could take a
// name in it first). None when it cannot be resolved. Never creates anything.
std::optional<std::string> own_temp_dir();

}  // namespace platform::known_folders
