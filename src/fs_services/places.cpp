/*
 * Builds the lists of drives and standard folders anew on each call, and writes their entries as
 * JSON objects. Sizes and type of a drive come from the defaults of its struct, not from the
 * volume.
 */
#include "fs_services/places.h"

#include <cstdlib>

#include "common/utf8.h"
#include "platform/drives.h"
#include "platform/file_info.h"
#include "platform/known_folders.h"

namespace fs_services {

void to_json(Json& out, const DriveInfo& drive) {
  out = Json::object();
  out["name"] = drive.name;
  out["path"] = drive.path;
  out["total_space"] = drive.total_space;
  out["free_space"] = drive.free_space;
  out["drive_type"] = drive.drive_type;
}

void to_json(Json& out, const QuickAccessItem& item) {
  out = Json::object();
  out["name"] = item.name;
  out["path"] = item.path;
  out["icon"] = item.icon;
}

std::vector<DriveInfo> get_drives() {
  std::vector<DriveInfo> drives;
  for (const auto& volume : platform::drives::list_volumes()) {
    // The members not named here keep their defaults: both sizes 0 and the type "local".
    drives.push_back(DriveInfo{volume.name, volume.path});
  }
  return drives;
}

std::vector<QuickAccessItem> get_quick_access() {
  using platform::known_folders::Folder;
  struct Row {
    Folder folder;
    const char* name;
    const char* icon;
  };
  // The order of the rows is the order of the answer.
  static constexpr Row rows[] = {
      {Folder::Desktop, "Рабочий стол", "desktop"},
      {Folder::Downloads, "Загрузки", "download"},
      {Folder::Documents, "Документы", "documents"},
      {Folder::Pictures, "Изображения", "images"},
      {Folder::Videos, "Видео", "video"},
      {Folder::Music, "Музыка", "music"},
      {Folder::Profile, "Домашняя", "home"},
  };
  std::vector<QuickAccessItem> items;
  for (const auto& row : rows) {
    // An unresolved folder leaves no gap: without Music, the home folder comes sixth instead of
    // seventh.
    if (auto path = platform::known_folders::path_of(row.folder)) {
      items.push_back(QuickAccessItem{row.name, *path, row.icon});
    }
  }
  const char* cloud = std::getenv("OneDrive");
  // The null test has to come first, as the variable may be unset and the later tests read its
  // text.
  if (cloud != nullptr && common::is_valid_utf8(cloud) && platform::path_exists(cloud)) {
    items.push_back(QuickAccessItem{"OneDrive", cloud, "cloud"});
  }
  return items;
}

}  // namespace fs_services
