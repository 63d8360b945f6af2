#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "common/system_error.h"
#include "common/time_format.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/posix_paths.h"

namespace platform::trash {
namespace {

constexpr const char* info_suffix = ".trashinfo";

// One trash folder: its files/ and info/ below `root`; `top` is the volume's top folder that
// relative paths in its info files start from (empty for the home trash, which keeps absolute ones).
struct TrashFolder {
  std::string root;
  std::string top;
};

std::string uid_text() { return std::to_string(getuid()); }

std::optional<std::string> home_trash_root() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/Trash";
  return std::nullopt;
}

std::string percent_encode(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || std::isxdigit(static_cast<unsigned char>(text[i + 1])) == 0 ||
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) == 0) {
      return std::nullopt;
    }
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

// A folder that belongs to this user and is no link; created (0700) when missing.
Result<void> ensure_private_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(path + ": " + last_system_error_text());
  struct stat data {};
  if (lstat(path.c_str(), &data) != 0) return fail(path + ": " + last_system_error_text());
  if (!S_ISDIR(data.st_mode) || data.st_uid != getuid()) return fail(path + ": " + system_error_text(EPERM));
  return {};
}

Result<void> ensure_trash_layout(const std::string& root) {
  if (auto made = ensure_private_folder(root); !made) return made;
  if (auto made = ensure_private_folder(root + "/files"); !made) return made;
  return ensure_private_folder(root + "/info");
}

std::optional<dev_t> device_of(const std::string& path) {
  struct stat data {};
  if (stat(path.c_str(), &data) != 0) return std::nullopt;
  return data.st_dev;
}

// The highest folder above `path` on the same device: the volume's top folder.
std::string top_folder_of(const std::string& path, dev_t device) {
  std::string top = path;
  while (auto above = posix::parent_folder(top)) {
    if (device_of(*above) != device) break;
    top = *above;
  }
  return top;
}

// The trash of the volume whose top folder is `top`: $top/.Trash/$uid when $top/.Trash is a
// sticky folder and no link, else $top/.Trash-$uid.
Result<TrashFolder> volume_trash(const std::string& top) {
  const std::string shared = posix::join_path(top, ".Trash");
  struct stat data {};
  if (lstat(shared.c_str(), &data) == 0 && S_ISDIR(data.st_mode) && (data.st_mode & S_ISVTX) != 0) {
    const std::string own = shared + "/" + uid_text();
    if (ensure_trash_layout(own)) return TrashFolder{own, top};
  }
  const std::string own = posix::join_path(top, ".Trash-" + uid_text());
  if (auto made = ensure_trash_layout(own); !made) return fail("No trash on this volume: " + made.error());
  return TrashFolder{own, top};
}

Result<TrashFolder> trash_for(const std::string& path, dev_t device) {
  const auto home = home_trash_root();
  if (home && create_folders(*posix::parent_folder(*home)) && ensure_trash_layout(*home) && device_of(*home) == device) {
    return TrashFolder{*home, ""};
  }
  return volume_trash(top_folder_of(path, device));
}

std::string relative_to_top(const TrashFolder& trash, const std::string& path) {
  if (trash.top.empty()) return path;
  if (trash.top == "/") return path.substr(1);
  return path.substr(trash.top.size() + 1);
}

std::string absolute(const std::string& path) {
  std::string out = path;
  if (out.empty() || out[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) out = posix::join_path(cwd, out);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Reserves a name in the trash by creating its info file exclusively.
Result<std::string> reserve_name(const TrashFolder& trash, const std::string& name, const std::string& info_text) {
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
    struct stat data {};
    if (lstat((trash.root + "/files/" + candidate).c_str(), &data) == 0) continue;
    const std::string info = trash.root + "/info/" + candidate + info_suffix;
    auto created = create_new_file(info, info_text);
    if (!created) return fail(created.error());
    if (*created) return candidate;
  }
  return fail(system_error_text(EEXIST));
}

std::optional<std::int64_t> parse_local_date(const std::string& text) {
  std::tm fields{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &fields);
  if (end == nullptr) return std::nullopt;
  fields.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&fields));
}

struct ListedItem {
  Item item;
  std::int64_t info_written_ns = 0;  // orders deletions within one second
};

void list_folder(const TrashFolder& trash, std::vector<ListedItem>& out) {
  auto info_folder = Directory::open(trash.root + "/info");
  if (!info_folder) return;
  for (const auto& entry : info_folder->read_names()) {
    const std::string& file = entry.name;
    if (file.size() <= std::string_view(info_suffix).size() || !file.ends_with(info_suffix)) continue;
    const std::string stem = file.substr(0, file.size() - std::string_view(info_suffix).size());
    struct stat kept {};
    if (lstat((trash.root + "/files/" + stem).c_str(), &kept) != 0) continue;
    std::ifstream input(trash.root + "/info/" + file);
    std::string line, path, date;
    bool in_group = false;
    while (std::getline(input, line)) {
      if (!line.empty() && line[0] == '[') in_group = line == "[Trash Info]";
      else if (in_group && line.rfind("Path=", 0) == 0) path = line.substr(5);
      else if (in_group && line.rfind("DeletionDate=", 0) == 0) date = line.substr(13);
    }
    auto decoded = percent_decode(path);
    if (!decoded || decoded->empty()) continue;
    std::string original = (*decoded)[0] == '/' || trash.top.empty() ? *decoded : posix::join_path(trash.top, *decoded);
    ListedItem listed;
    listed.item.name = posix::last_component(original);
    listed.item.original_path = std::move(original);
    listed.item.deleted_at = parse_local_date(date).value_or(0);
    listed.item.handle = trash.root + "/info/" + file;
    if (auto info = info_folder->info_of(file)) {
      listed.info_written_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(info->modified.time_since_epoch()).count();
    }
    out.push_back(std::move(listed));
  }
}

std::vector<TrashFolder> every_trash_folder() {
  std::vector<TrashFolder> folders;
  if (auto home = home_trash_root()) folders.push_back(TrashFolder{*home, ""});
  std::set<std::string> seen;
  for (const auto& mount : posix::read_mount_table()) {
    if (posix::is_pseudo_file_system(mount.fs_type) || !seen.insert(mount.mount_point).second) continue;
    for (const std::string& root : {posix::join_path(mount.mount_point, ".Trash/" + uid_text()),
                                   posix::join_path(mount.mount_point, ".Trash-" + uid_text())}) {
      struct stat data {};
      if (lstat(root.c_str(), &data) == 0 && S_ISDIR(data.st_mode)) folders.push_back(TrashFolder{root, mount.mount_point});
    }
  }
  return folders;
}

struct KeptItem {
  std::string kept_path;
  std::string info_path;
};

// The handle is the item's info file: <root>/info/<stem>.trashinfo beside <root>/files/<stem>.
KeptItem kept_item(const Item& item) {
  const std::string info_name = posix::last_component(item.handle);
  const std::string stem = info_name.substr(0, info_name.size() - std::string_view(info_suffix).size());
  const std::string root = posix::parent_folder(*posix::parent_folder(item.handle)).value_or("/");
  return KeptItem{root + "/files/" + stem, item.handle};
}

}  // namespace

Result<void> send(const std::string& path) {
  const std::string full = absolute(path);
  struct stat data {};
  if (lstat(full.c_str(), &data) != 0) return fail(last_system_error_text());
  const std::string name = posix::last_component(full);
  if (name.empty() || name == "." || name == "..") return fail(system_error_text(EINVAL));
  auto trash = trash_for(full, data.st_dev);
  if (!trash) return fail(trash.error());
  if (trash->top == full) return fail(system_error_text(EBUSY));  // a volume's own top folder
  const std::string info_text = "[Trash Info]\nPath=" + percent_encode(relative_to_top(*trash, full)) +
                                "\nDeletionDate=" + format_local_now("%Y-%m-%dT%H:%M:%S") + "\n";
  auto stored = reserve_name(*trash, name, info_text);
  if (!stored) return fail(stored.error());
  const std::string info = trash->root + "/info/" + *stored + info_suffix;
  if (auto moved = rename_no_replace(full, trash->root + "/files/" + *stored); !moved) {
    ::unlink(info.c_str());
    return moved;
  }
  return {};
}

Result<std::vector<Item>> list() {
  std::vector<ListedItem> listed;
  for (const auto& folder : every_trash_folder()) list_folder(folder, listed);
  std::stable_sort(listed.begin(), listed.end(), [](const ListedItem& a, const ListedItem& b) {
    if (a.item.deleted_at != b.item.deleted_at) return a.item.deleted_at < b.item.deleted_at;
    return a.info_written_ns < b.info_written_ns;
  });
  std::vector<Item> items;
  items.reserve(listed.size());
  for (auto& entry : listed) items.push_back(std::move(entry.item));
  return items;
}

Result<void> restore(const std::vector<Item>& items) {
  for (const auto& item : items) {
    struct stat data {};
    if (lstat(item.original_path.c_str(), &data) == 0) return fail(item.original_path + ": " + system_error_text(EEXIST));
  }
  for (const auto& item : items) {
    const KeptItem kept = kept_item(item);
    if (auto above = posix::parent_folder(item.original_path)) {
      if (auto made = create_folders(*above); !made) return made;
    }
    if (auto moved = rename_no_replace(kept.kept_path, item.original_path); !moved) {
      return fail(item.original_path + ": " + moved.error());
    }
    ::unlink(kept.info_path.c_str());
  }
  return {};
}

}  // namespace platform::trash
