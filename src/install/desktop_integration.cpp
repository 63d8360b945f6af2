#include "install/desktop_integration.h"

#include <cstdlib>
#include <vector>

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "install/app_icon.h"
#include "install/key_file_store.h"
#include "platform/executable.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"
#include "platform/known_folders.h"

namespace install::desktop {
namespace {

using platform::known_folders::Folder;
using platform::known_folders::path_of;

constexpr const char* kDefaultsGroup = "Default Applications";
constexpr const char* kFolderType = "inode/directory";

// The first desktop id of a ";"-separated list.
std::string first_id(const std::string& list) {
  const std::string text = unescape_value(list);
  return text.substr(0, text.find(';'));
}

// The parts of a ":"-separated list, empty ones left out.
std::vector<std::string_view> colon_parts(std::string_view list) {
  std::vector<std::string_view> parts;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (colon != 0) parts.push_back(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return parts;
}

// The current desktops' names as mimeapps.list names them ("ubuntu:GNOME": ubuntu, gnome).
std::vector<std::string> current_desktops() {
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  std::vector<std::string> names;
  for (const auto part : colon_parts(desktops != nullptr ? desktops : "")) {
    if (part.find('/') == std::string_view::npos) names.push_back(common::ascii_lower(part));
  }
  return names;
}

// The absolute folders of an XDG folder list, or of `fallback` when it is unset or empty.
std::vector<std::string> folder_list(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  std::vector<std::string> folders;
  for (const auto part : colon_parts(value != nullptr && *value != '\0' ? value : fallback)) {
    if (part.starts_with('/')) folders.emplace_back(part);
  }
  return folders;
}

struct ListFile {
  std::string path;
  bool users_own;  // in the user's config folder, where this program writes
};

// Every mimeapps.list in the order the XDG rules consult them: in the user's config folder,
// the system's config folders, the user's and then the system's applications folders; in each
// folder one per current desktop first ("gnome-mimeapps.list"), then the common one.
std::vector<ListFile> mimeapps_lookup_order() {
  std::vector<std::pair<std::string, bool>> folders;
  if (const auto config = path_of(Folder::RoamingAppData)) folders.emplace_back(*config, true);
  for (auto& folder : folder_list("XDG_CONFIG_DIRS", "/etc/xdg")) folders.emplace_back(std::move(folder), false);
  if (const auto applications = path_of(Folder::Programs)) folders.emplace_back(*applications, false);
  for (const auto& folder : folder_list("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    folders.emplace_back(common::path_rules::join(folder, "applications"), false);
  }
  const auto desktops = current_desktops();
  std::vector<ListFile> files;
  for (const auto& [folder, users_own] : folders) {
    for (const auto& desktop : desktops)
      files.push_back({common::path_rules::join(folder, desktop + "-mimeapps.list"), users_own});
    files.push_back({common::path_rules::join(folder, "mimeapps.list"), users_own});
  }
  return files;
}

// The file's folder default, none when it names none.
std::optional<std::string> folder_default_in(const KeyFile& list) { return list.get(kDefaultsGroup, kFolderType); }

// Where the entry remembers what enabling changed: the list it wrote, and whether it made
// that list or its group.
constexpr const char* kEditedListKey = "X-Folder-Handler-List";
constexpr const char* kMadeKey = "X-Folder-Handler-Made";

// The user's list that decides the folder default: the first of theirs that names one, else
// their common list, which comes before every other that could. Fails, naming the file, when
// one before it cannot be read.
Result<std::string> deciding_user_list() {
  for (const auto& file : mimeapps_lookup_order()) {
    if (!file.users_own) break;
    auto list = load_key_file(file.path);
    if (!list) return fail(list.error().within("Cannot read " + file.path + ", which may decide the folder handler: "));
    if (*list && folder_default_in(**list)) return file.path;
  }
  return user_mimeapps_path();
}

Result<void> enable_default_handler() {
  if (auto entry = set_context_menu(true); !entry) return entry;
  auto list_path = deciding_user_list();
  if (!list_path) return fail(list_path.error());
  auto loaded = load_key_file(*list_path);
  if (!loaded) return fail(loaded.error());
  KeyFile list = loaded->value_or(KeyFile());
  const auto current = folder_default_in(list);
  if (!current || first_id(*current) != kFolderEntryId) {
    // The entry was just written, so it is there to hold what is replaced.
    const std::string entry_path = folder_entry_path();
    auto entry_file = load_key_file(entry_path);
    if (!entry_file) return fail(entry_file.error());
    KeyFile entry = entry_file->value_or(KeyFile());
    if (current) entry.set(kDesktopEntryGroup, kPreviousDefaultKey, *current);
    else entry.remove(kDesktopEntryGroup, kPreviousDefaultKey);
    entry.set(kDesktopEntryGroup, kEditedListKey, escape_value(*list_path));
    if (!*loaded) entry.set(kDesktopEntryGroup, kMadeKey, "file");
    else if (!list.has_group(kDefaultsGroup)) entry.set(kDesktopEntryGroup, kMadeKey, "group");
    else entry.remove(kDesktopEntryGroup, kMadeKey);
    if (auto kept = store_key_file(entry_path, entry); !kept) return kept;
  }
  list.set(kDefaultsGroup, kFolderType, std::string(kFolderEntryId) + ";");
  return store_key_file(*list_path, list);
}

Result<void> disable_default_handler() {
  const std::string entry_path = folder_entry_path();
  auto entry_file = load_key_file(entry_path);
  if (!entry_file) return fail(entry_file.error());
  KeyFile entry = entry_file->value_or(KeyFile());
  const auto edited = entry.get(kDesktopEntryGroup, kEditedListKey);
  const std::string list_path = edited ? unescape_value(*edited) : user_mimeapps_path();
  auto loaded = load_key_file(list_path);
  if (!loaded) return fail(loaded.error());
  if (!*loaded) return {};
  KeyFile& list = **loaded;
  const auto current = folder_default_in(list);
  // Another program's later choice stays.
  if (!current || first_id(*current) != kFolderEntryId) return {};

  const auto previous = entry.get(kDesktopEntryGroup, kPreviousDefaultKey);
  const auto made = entry.get(kDesktopEntryGroup, kMadeKey);
  if (previous && !previous->empty()) list.set(kDefaultsGroup, kFolderType, *previous);
  else list.remove(kDefaultsGroup, kFolderType);
  if (made) list.remove_empty_group(kDefaultsGroup);
  if (made == "file" && list.text().empty()) {
    if (auto removed = platform::remove_file(list_path); !removed) return removed;
  } else if (auto restored = store_key_file(list_path, list); !restored) {
    return restored;
  }
  bool forgotten = false;
  for (const char* key : {kPreviousDefaultKey, kEditedListKey, kMadeKey})
    forgotten = entry.remove(kDesktopEntryGroup, key) || forgotten;
  if (*entry_file && forgotten) return store_key_file(entry_path, entry);
  return {};
}

KeyFile folder_entry(KeyFile entry, const std::string& exe) {
  entry.set(kDesktopEntryGroup, "Type", "Application");
  entry.set(kDesktopEntryGroup, "Name", "Zemrath Tovimark");
  entry.set(kDesktopEntryGroup, "Comment", escape_value("Открыть в Tovimark"));
  entry.set(kDesktopEntryGroup, "Exec", escape_value(quote_exec_argument(exe) + " %f"));
  if (auto icon = existing_icon_file(kDefaultVariant)) entry.set(kDesktopEntryGroup, "Icon", escape_value(*icon));
  entry.set(kDesktopEntryGroup, "MimeType", "inode/directory;");
  // A handler, not a launcher of its own: menus leave it out, "Open with" lists it.
  entry.set(kDesktopEntryGroup, "NoDisplay", "true");
  entry.set(kDesktopEntryGroup, "Terminal", "false");
  return entry;
}

}  // namespace

std::string folder_entry_path() {
  return common::path_rules::join(path_of(Folder::Programs).value_or(""), kFolderEntryId);
}

std::string user_mimeapps_path() {
  return common::path_rules::join(path_of(Folder::RoamingAppData).value_or(""), "mimeapps.list");
}

Result<void> set_context_menu(bool enable) {
  auto exe = platform::executable::current_exe_path();
  if (!exe) return fail(exe.error());
  if (!path_of(Folder::Programs)) return fail("The applications folder is unknown: HOME is not set");
  const std::string path = folder_entry_path();
  if (!enable) {
    if (auto removed = platform::remove_file(path); !removed && platform::path_exists(path)) return removed;
    return {};
  }
  auto existing = load_key_file(path);
  if (!existing) return fail(existing.error());
  return store_key_file(path, folder_entry(existing->value_or(KeyFile()), *exe));
}

Result<void> set_default_handler(bool enable) { return enable ? enable_default_handler() : disable_default_handler(); }

Result<void> set_win_e(bool enable) {
  if (enable) return fail(kNoWinE);
  return {};
}

WinIntegrationStatus read_status() {
  WinIntegrationStatus status;
  status.context_menu = path_of(Folder::Programs) && platform::path_exists(folder_entry_path());
  // The first file that names a folder default decides, as the desktop's own lookup does.
  for (const auto& file : mimeapps_lookup_order()) {
    auto list = load_key_file(file.path);
    if (!list || !*list) continue;
    if (auto current = folder_default_in(**list)) {
      status.default_handler = first_id(*current) == kFolderEntryId;
      break;
    }
  }
  return status;
}

}  // namespace install::desktop
