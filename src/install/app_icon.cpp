#include "install/app_icon.h"

#include <filesystem>

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "platform/executable.h"
#include "platform/file_info.h"
#if defined(_WIN32)
#include "platform/shell_shortcuts.h"
#else
#include "install/key_file_store.h"
#include "platform/dir_listing.h"
#include "platform/known_folders.h"
#endif

// The pictures, compiled in from icons/ by the build.
std::span<const std::uint8_t> mascot_icon_png();
std::span<const std::uint8_t> folder_icon_png();
std::span<const std::uint8_t> folder_mascot_icon_png();

namespace install {
namespace {

// Windows shortcuts take icon files; desktop entries take the pictures themselves.
#if defined(_WIN32)
constexpr const char* kIconFileType = ".ico";
#else
constexpr const char* kIconFileType = ".png";
#endif

std::string icon_file_name(IconVariant variant) {
  switch (variant) {
    case IconVariant::Folder: return std::string("app-icon-folder") + kIconFileType;
    case IconVariant::FolderMascot: return std::string("app-icon-folder-mascot") + kIconFileType;
    case IconVariant::Mascot: break;
  }
  return std::string("app-icon-mascot") + kIconFileType;
}

#if defined(_WIN32)
// Every shortcut of ours in the shell's folders gets the icon file; then the shell is told to
// show the change, whether or not a shortcut changed.
void point_shortcuts_at(const std::string& icon, const std::string& exe) {
  namespace shortcuts = platform::shell_shortcuts;
  for (const auto& folder : shortcuts::shortcut_folders()) {
    for (const auto& entry : shortcuts::entries_of(folder)) {
      if (!names_our_shortcut(common::path_rules::file_name(entry))) continue;
      [[maybe_unused]] auto ignored = shortcuts::set_icon_if_target(entry, exe, icon);
    }
  }
  [[maybe_unused]] auto ignored = shortcuts::refresh_icon_cache();
}
#else

bool same_file(const std::string& a, const std::string& b) {
  std::error_code failed;
  return a == b || std::filesystem::equivalent(a, b, failed);
}

// A launcher is ours when its Exec starts this executable.
bool starts_us(const KeyFile& launcher, const std::string& exe) {
  const auto exec = launcher.get(kDesktopEntryGroup, "Exec");
  if (!exec) return false;
  const auto arguments = split_exec(unescape_value(*exec));
  return arguments && !arguments->empty() && same_file(arguments->front(), exe);
}

void point_launchers_at(const std::string& folder, const std::string& icon, const std::string& exe) {
  auto listing = platform::Directory::open(folder);
  if (!listing) return;
  for (const auto& entry : listing->read_names()) {
    const std::string& name = entry.name;
    if (!name.ends_with(".desktop")) continue;
    const std::string path = common::path_rules::join(folder, name);
    auto launcher = load_key_file(path);
    if (!launcher || !*launcher || !starts_us(**launcher, exe)) continue;
    if ((*launcher)->get(kDesktopEntryGroup, "Icon") == escape_value(icon)) continue;
    (*launcher)->set(kDesktopEntryGroup, "Icon", escape_value(icon));
    [[maybe_unused]] auto ignored = store_key_file(path, **launcher);
  }
}
#endif

}  // namespace

bool names_our_shortcut(std::string_view file_name) {
  const std::string name = common::ascii_lower(file_name);
  return name.ends_with(".lnk") &&
         (name.find("tovimark") != std::string::npos || name.find("zemrath") != std::string::npos);
}

IconVariant choose_variant(std::string_view variant) {
  if (variant == "folder") return IconVariant::Folder;
  if (variant == "folder-mascot") return IconVariant::FolderMascot;
  return IconVariant::Mascot;
}

std::span<const std::uint8_t> window_image(IconVariant variant) {
  switch (variant) {
    case IconVariant::Folder: return folder_icon_png();
    case IconVariant::FolderMascot: return folder_mascot_icon_png();
    case IconVariant::Mascot: break;
  }
  return mascot_icon_png();
}

std::optional<std::string> existing_icon_file(IconVariant variant) {
  auto exe = platform::executable::current_exe_path();
  if (!exe) return std::nullopt;
  const auto resources = common::path_rules::parent(*exe);
  if (!resources) return std::nullopt;
  std::string icon = common::path_rules::join(common::path_rules::join(*resources, "icons"), icon_file_name(variant));
  if (!platform::query_file_info(icon, platform::Links::Follow)) return std::nullopt;
  return icon;
}

Result<void> set_app_icon(shell::Window& window, std::string_view variant) {
  const IconVariant chosen = choose_variant(variant);
  if (auto set = window.set_icon_png(window_image(chosen)); !set) return set;
  const auto icon = existing_icon_file(chosen);
  auto exe = platform::executable::current_exe_path();
  if (!icon || !exe) return {};
#if defined(_WIN32)
  point_shortcuts_at(*icon, *exe);
#else
  using platform::known_folders::Folder;
  for (Folder folder : {Folder::Programs, Folder::Desktop}) {
    if (auto path = platform::known_folders::path_of(folder)) point_launchers_at(*path, *icon, *exe);
  }
#endif
  return {};
}

}  // namespace install
