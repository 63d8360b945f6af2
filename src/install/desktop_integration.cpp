#include "install/desktop_integration.h"

#include <cstdlib>
#include <vector>

#include "common/path_rules.h"
#include "install/app_icon.h"
#include "install/ascii_case.h"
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

// The user's mimeapps.list files in the order the XDG rules consult them: one per current
// desktop ("gnome-mimeapps.list"), then the common one.
std::vector<std::string> user_mimeapps_files() {
  std::vector<std::string> files;
  const auto config = path_of(Folder::RoamingAppData);
  if (!config) return files;
  if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP")) {
    std::string_view rest = desktops;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string name = ascii_lower(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      if (name.empty() || name.find('/') != std::string::npos) continue;
      files.push_back(path_rules::join(*config, name + "-mimeapps.list"));
    }
  }
  files.push_back(path_rules::join(*config, "mimeapps.list"));
  return files;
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
  return path_rules::join(path_of(Folder::Programs).value_or(""), kFolderEntryId);
}

std::string user_mimeapps_path() { return user_mimeapps_files().back(); }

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

Result<void> set_default_handler(bool enable) {
  if (enable) {
    if (auto entry = set_context_menu(true); !entry) return entry;
  }
  const std::string list_path = user_mimeapps_path();
  auto loaded = load_key_file(list_path);
  if (!loaded) return fail(loaded.error());
  KeyFile list = loaded->value_or(KeyFile());
  const auto current = list.get(kDefaultsGroup, kFolderType);
  const bool ours = current && first_id(*current) == kFolderEntryId;

  const std::string entry_path = folder_entry_path();
  auto entry_file = load_key_file(entry_path);
  if (!entry_file) return fail(entry_file.error());

  if (enable) {
    if (!ours) {
      // The entry was just written, so it is there to hold what it replaces.
      KeyFile entry = entry_file->value_or(KeyFile());
      if (current) entry.set(kDesktopEntryGroup, kPreviousDefaultKey, *current);
      else entry.remove(kDesktopEntryGroup, kPreviousDefaultKey);
      if (auto kept = store_key_file(entry_path, entry); !kept) return kept;
    }
    list.set(kDefaultsGroup, kFolderType, std::string(kFolderEntryId) + ";");
    return store_key_file(list_path, list);
  }

  if (!ours) return {};
  std::optional<std::string> previous;
  if (*entry_file) previous = (*entry_file)->get(kDesktopEntryGroup, kPreviousDefaultKey);
  if (previous && !previous->empty()) list.set(kDefaultsGroup, kFolderType, *previous);
  else list.remove(kDefaultsGroup, kFolderType);
  if (auto restored = store_key_file(list_path, list); !restored) return restored;
  if (*entry_file && (*entry_file)->remove(kDesktopEntryGroup, kPreviousDefaultKey)) {
    return store_key_file(entry_path, **entry_file);
  }
  return {};
}

Result<void> set_win_e(bool enable) {
  if (enable) return fail(kNoWinE);
  return {};
}

WinIntegrationStatus read_status() {
  WinIntegrationStatus status;
  status.context_menu = path_of(Folder::Programs) && platform::path_exists(folder_entry_path());
  // The first file that names a folder default decides, as the desktop's own lookup does.
  for (const auto& file : user_mimeapps_files()) {
    auto list = load_key_file(file);
    if (!list || !*list) continue;
    if (auto current = (*list)->get(kDefaultsGroup, kFolderType)) {
      status.default_handler = first_id(*current) == kFolderEntryId;
      break;
    }
  }
  return status;
}

}  // namespace install::desktop
