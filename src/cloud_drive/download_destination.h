// Where downloaded cloud files go: "Tovimark Drive" in the temporary folder for opening,
// "Google Drive" in the Downloads folder for saving, and a local name safe for the file system.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace cloud_drive {

// The folder for `kind`: exactly "temp" picks the temporary one, anything else the Downloads
// one. Fails with "No Downloads dir" when that is unknown. Creates nothing.
Result<std::string> cloud_download_folder(std::string_view kind);

// `cloud_name` as one local file name: separators, control characters and the characters
// Windows refuses become "_", trailing dots and spaces go, a reserved device name gets a "_"
// in front, an over-long name is cut (keeping a short extension), "", "." and ".." become
// "download".
std::string safe_local_name(std::string_view cloud_name);

// Creates the folder for `kind` and answers the path of `file_name`'s safe name in it.
Result<std::string> google_dest_path(const std::string& kind, const std::string& file_name);

struct DestinationInFolder {
  std::string folder;
  std::string name;
};

// Splits `dest_path` when it names a safe name directly inside one of the two folders; fails
// with "Cannot create file: " and the reason otherwise.
Result<DestinationInFolder> check_download_destination(const std::string& dest_path);

}  // namespace cloud_drive
