// The page's fixed places: drives and the user's standard folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"

namespace fs_services {

struct DriveInfo {
  std::string name;
  std::string path;
  std::uint64_t total_space = 0;  // never measured: a drive is not queried just to be listed
  std::uint64_t free_space = 0;
  std::string drive_type = "local";
};

struct QuickAccessItem {
  std::string name;
  std::string path;
  std::string icon;
};

void to_json(Json& out, const DriveInfo& drive);
void to_json(Json& out, const QuickAccessItem& item);

// The root and the mounted volumes, root first.
std::vector<DriveInfo> get_drives();

// Desktop, Downloads, Documents, Pictures, Videos, Music, home and, when it exists, the folder
// named by the "OneDrive" variable; folders that do not resolve are left out.
std::vector<QuickAccessItem> get_quick_access();

}  // namespace fs_services
