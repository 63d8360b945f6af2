#include "fs_services/directory_listing.h"

#include "common/path_rules.h"
#include "platform/dir_listing.h"

namespace fs_services {

Result<std::vector<FileEntry>> read_directory(const std::string& path, bool show_hidden) {
  auto target = platform::query_file_info(path, platform::Links::Follow);
  if (!target) return fail("Path does not exist: " + path);
  if (target->kind != platform::FileKind::Directory) return fail("Path is not a directory: " + path);
  auto folder = platform::Directory::open(path);
  if (!folder) return fail("Cannot read directory: " + folder.error());

  const auto names = folder->read_names();
  const auto infos = folder->info_of_all(names);
  std::vector<FileEntry> entries;
  entries.reserve(names.size());
  LocalTimeFormatter times;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!infos[i]) continue;  // vanished since the listing read it
    const std::string& name = names[i].name;
    const std::string entry_path = path_rules::join(path, name);
    const bool hidden = is_hidden_entry(entry_path, name, *infos[i]);
    if (hidden && !show_hidden) continue;
    entries.push_back(build_file_entry(entry_path, name, *infos[i], hidden, times));
  }
  sort_entries(entries);
  return entries;
}

}  // namespace fs_services
