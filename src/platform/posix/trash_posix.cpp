#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "common/percent_coding.h"
#include "common/system_error.h"
#include "common/time_format.h"
#include "platform/confined_folder.h"
#include "platform/dir_listing.h"
#include "platform/file_ops.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/posix_paths.h"

namespace platform::trash {
namespace {

constexpr const char* info_suffix = ".trashinfo";

// One trash folder: its files/ and info/ below `root`; `top` is the folder that relative paths
// in its info files start from: the volume's top folder, or the one holding the home trash.
// Only the home trash keeps absolute paths.
struct TrashFolder {
  std::string root;
  std::string top;
  bool home = false;
};

std::string uid_text() { return std::to_string(getuid()); }

std::optional<TrashFolder> home_trash() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::string root;
  if (data_home != nullptr && data_home[0] == '/') {
    root = std::string(data_home) + "/Trash";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    root = std::string(home) + "/.local/share/Trash";
  } else {
    return std::nullopt;
  }
  return TrashFolder{root, *posix::parent_folder(root), true};
}

bool is_private_folder(const std::string& path) {
  return !confined_folder::private_folder_objection(path, confined_folder::PrivateRule::AcceptOwned);
}

// A folder that belongs to this user and is no link; created (0700) when missing.
Result<void> ensure_private_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(path + ": " + common::last_system_error_text());
  if (!is_private_folder(path)) return fail(path + ": " + common::system_error_text(EPERM));
  return {};
}

// The checks of `ensure_trash_layout` without creating anything: a trash fit to be read.
bool is_trash_layout(const std::string& root) {
  return is_private_folder(root) && is_private_folder(root + "/files") && is_private_folder(root + "/info");
}

// $top/.Trash holds the users' trashes only as a sticky folder that is no link; otherwise
// anyone who can write to the volume could have made it, and it is not used at all.
bool is_shared_trash_parent(const std::string& shared) {
  struct stat data {};
  return lstat(shared.c_str(), &data) == 0 && S_ISDIR(data.st_mode) && (data.st_mode & S_ISVTX) != 0;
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
  if (is_shared_trash_parent(shared)) {
    const std::string own = shared + "/" + uid_text();
    if (ensure_trash_layout(own)) return TrashFolder{own, top};
  }
  const std::string own = posix::join_path(top, ".Trash-" + uid_text());
  if (auto made = ensure_trash_layout(own); !made) return fail(made.error().within("No trash on this volume: "));
  return TrashFolder{own, top};
}

Result<TrashFolder> trash_for(const std::string& path, dev_t device) {
  const auto home = home_trash();
  if (home && create_folders(home->top) && ensure_trash_layout(home->root) && device_of(home->root) == device) {
    return *home;
  }
  return volume_trash(top_folder_of(path, device));
}

std::string relative_to_top(const TrashFolder& trash, const std::string& path) {
  if (trash.home) return path;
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
  return fail(common::system_error_text(EEXIST));
}

std::optional<std::int64_t> parse_local_date(const std::string& text) {
  std::tm fields{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &fields);
  if (end == nullptr) return std::nullopt;
  fields.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&fields));
}

// `relative` below `top`, "." and ".." taken by their names; none when it names `top` itself or
// above, or when `stay_inside` and it climbs out of `top` on the way.
std::optional<std::string> resolve_below(const std::string& top, std::string_view relative, bool stay_inside) {
  std::string out = top == "/" ? "" : top;
  const std::size_t floor = stay_inside ? out.size() : 0;
  while (!relative.empty()) {
    const std::size_t slash = std::min(relative.find('/'), relative.size());
    const std::string_view part = relative.substr(0, slash);
    relative.remove_prefix(std::min(slash + 1, relative.size()));
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      out += '/';
      out += part;
    } else if (out.size() > floor) {
      out.erase(out.rfind('/'));
    } else if (stay_inside) {
      return std::nullopt;
    }
  }
  if (out.empty() || out == top || top.starts_with(out + '/')) return std::nullopt;
  return out;
}

// The place an item of `trash` was deleted from, by its decoded Path= value: relative to the
// trash's top folder; absolute only in the home trash. A volume's trash names only places on
// that volume, or it could give back anything anywhere under a name the user knows.
std::optional<std::string> original_place(const TrashFolder& trash, const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  if (path[0] == '/') return trash.home ? std::optional(path) : std::nullopt;
  return resolve_below(trash.top, path, !trash.home);
}

struct ListedItem {
  Item item;
  FileTime info_written;  // orders deletions within one second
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
    const auto decoded = common::percent_decode_strict(path);
    auto original = decoded ? original_place(trash, *decoded) : std::nullopt;
    if (!original) continue;
    ListedItem listed;
    listed.item.name = posix::last_component(*original);
    listed.item.original_path = std::move(*original);
    listed.item.deleted_at = parse_local_date(date).value_or(0);
    listed.item.handle = trash.root + "/info/" + file;
    if (auto info = info_folder->info_of(file)) {
      listed.info_written = info->modified;
    }
    out.push_back(std::move(listed));
  }
}

// The trash folders of `bin` that sending would use, checked as sending checks them.
std::vector<TrashFolder> folders_of(const Bin& bin) {
  if (bin.home) {
    if (!is_trash_layout(bin.place)) return {};
    return {TrashFolder{bin.place, posix::parent_folder(bin.place).value_or("/"), true}};
  }
  const std::string shared = posix::join_path(bin.place, ".Trash");
  std::vector<std::string> roots{posix::join_path(bin.place, ".Trash-" + uid_text())};
  if (is_shared_trash_parent(shared)) roots.insert(roots.begin(), shared + "/" + uid_text());
  std::vector<TrashFolder> folders;
  for (const std::string& root : roots) {
    if (is_trash_layout(root)) folders.push_back(TrashFolder{root, bin.place});
  }
  return folders;
}

// The top folders of the volumes that may hold a bin, each once.
std::vector<std::string> volume_tops() {
  std::vector<std::string> tops;
  std::set<std::string> seen;
  for (auto& mount : posix::read_mount_table()) {
    if (posix::is_pseudo_file_system(mount.fs_type) || !seen.insert(mount.mount_point).second) continue;
    tops.push_back(std::move(mount.mount_point));
  }
  return tops;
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

Result<std::string> send(const std::string& path) {
  const std::string full = absolute(path);
  struct stat data {};
  if (lstat(full.c_str(), &data) != 0) return fail(common::last_system_error_text());
  const std::string name = posix::last_component(full);
  if (name.empty() || name == "." || name == "..") return fail(common::system_error_text(EINVAL));
  auto trash = trash_for(full, data.st_dev);
  if (!trash) return fail(trash.error());
  if (trash->top == full) return fail(common::system_error_text(EBUSY));  // a volume's own top folder
  const std::string info_text = "[Trash Info]\nPath=" + common::percent_encode_path(relative_to_top(*trash, full)) +
                                "\nDeletionDate=" + common::format_local_now("%Y-%m-%dT%H:%M:%S") + "\n";
  auto stored = reserve_name(*trash, name, info_text);
  if (!stored) return fail(stored.error());
  const std::string info = trash->root + "/info/" + *stored + info_suffix;
  if (auto moved = rename_no_replace(full, trash->root + "/files/" + *stored); !moved) {
    ::unlink(info.c_str());
    return fail(moved.error());
  }
  return info;
}

std::vector<Bin> bins() {
  std::vector<Bin> all;
  if (auto home = home_trash()) all.push_back(Bin{home->root, true});
  for (auto& top : volume_tops()) all.push_back(Bin{std::move(top), false});
  return all;
}

std::optional<Bin> bin_of(const std::string& handle) {
  // The handle is <root>/info/<stem>.trashinfo.
  const auto info = posix::parent_folder(handle);
  if (!info || posix::last_component(*info) != "info") return std::nullopt;
  const std::string root = posix::parent_folder(*info).value_or("/");
  if (auto home = home_trash(); home && home->root == root) return Bin{root, true};
  for (auto& top : volume_tops()) {
    if (root == posix::join_path(top, ".Trash-" + uid_text()) ||
        root == posix::join_path(top, ".Trash") + "/" + uid_text())
      return Bin{std::move(top), false};
  }
  return std::nullopt;
}

Result<std::vector<Item>> items_in(const Bin& bin) {
  std::vector<ListedItem> listed;
  for (const auto& folder : folders_of(bin)) list_folder(folder, listed);
  std::stable_sort(listed.begin(), listed.end(), [](const ListedItem& a, const ListedItem& b) {
    if (a.item.deleted_at != b.item.deleted_at) return a.item.deleted_at < b.item.deleted_at;
    return a.info_written < b.info_written;
  });
  std::vector<Item> items;
  items.reserve(listed.size());
  for (auto& entry : listed) items.push_back(std::move(entry.item));
  return items;
}

Result<void> restore(const std::vector<Item>& items) {
  for (const auto& item : items) {
    struct stat data {};
    if (lstat(item.original_path.c_str(), &data) == 0)
      return fail(item.original_path + ": " + common::system_error_text(EEXIST));
  }
  for (const auto& item : items) {
    const KeptItem kept = kept_item(item);
    if (auto above = posix::parent_folder(item.original_path)) {
      if (auto made = create_folders(*above); !made) return made;
    }
    if (auto moved = rename_no_replace(kept.kept_path, item.original_path); !moved) {
      return fail(moved.error().within(item.original_path + ": "));
    }
    ::unlink(kept.info_path.c_str());
  }
  return {};
}

}  // namespace platform::trash
