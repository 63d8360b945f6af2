// Where downloaded cloud files go: "Tovimark Drive" in a temporary folder of the user's own
// for opening, "Google Drive" in the Downloads folder for saving, and a local name safe for the
// file system.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/confined_folder.h"

namespace cloud_drive {

inline constexpr const char* kNoOwnTempDir = "No temporary dir of the user's own: HOME is not set";

// The folder for `kind`: exactly "temp" picks the temporary one (in known_folders::own_temp_dir,
// never a folder other accounts share), anything else the Downloads one. Fails with
// "No Downloads dir" or kNoOwnTempDir when that is unknown. Creates nothing.
Result<std::string> cloud_download_folder(std::string_view kind);

// `cloud_name` as one local file name: separators, control characters and the characters
// Windows refuses become "_", trailing dots and spaces go, a reserved device name gets a "_"
// in front, an over-long name is cut (keeping a short extension), "", "." and ".." become
// "download".
std::string safe_local_name(std::string_view cloud_name);

// Creates the folder for `kind` and answers the path of `file_name`'s safe name in it. The
// temporary one is made for the user alone, and an existing one is refused unless it is the
// user's own folder that no one else may enter (Folder::open_private).
Result<std::string> google_dest_path(const std::string& kind, const std::string& file_name);

struct DestinationInFolder {
  std::string folder;
  std::string name;
  // The temporary folder, which only the user may enter.
  bool user_only = false;
};

// The destination's folder, opened under the same rules as google_dest_path made it.
Result<platform::confined_folder::Folder> open_destination_folder(const DestinationInFolder& destination);

// Splits `dest_path` when it names a safe name directly inside one of the two folders; fails
// with "Cannot create file: " and the reason otherwise.
Result<DestinationInFolder> check_download_destination(const std::string& dest_path);

}  // namespace cloud_drive
