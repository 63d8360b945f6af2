/*
 * Turns a variant name into two things: a compiled-in picture for the window and an icon file
 * beside the executable for the shortcuts. set_app_icon changes the window first and answers a
 * failure there at once. The shortcuts follow only when both the icon file and the executable's
 * path are found, and without them the call still succeeds.
 */
#include "install/app_icon.h"

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "install/icon_shortcuts.h"
#include "platform/executable.h"
#include "platform/file_info.h"

// The pictures, compiled in from icons/ by the build.
std::span<const std::uint8_t> mascot_icon_png();
std::span<const std::uint8_t> folder_icon_png();
std::span<const std::uint8_t> folder_mascot_icon_png();

namespace install {
namespace {

std::string icon_file_name(IconVariant variant) {
  switch (variant) {
    case IconVariant::Folder: return "app-icon-folder" + std::string(icon_file_type());
    case IconVariant::FolderMascot: return "app-icon-folder-mascot" + std::string(icon_file_type());
    // Leaves the switch for the return below, which would also serve a variant added without a
    // case of its own.
    case IconVariant::Mascot: break;
  }
  return "app-icon-mascot" + std::string(icon_file_type());
}

}  // namespace

// Lowercased first, so "Tovimark (2).LNK" counts: either name may stand anywhere, but the ending
// must be ".lnk".
bool names_our_shortcut(std::string_view file_name) {
  const std::string name = common::ascii_lower(file_name);
  return name.ends_with(".lnk") &&
         (name.find("tovimark") != std::string::npos || name.find("zemrath") != std::string::npos);
}

// An unknown or empty name is no error and gives the mascot.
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
  // The file is looked for in "icons" next to the executable, not in the working directory.
  std::string icon = common::path_rules::join(common::path_rules::join(*resources, "icons"), icon_file_name(variant));
  if (!platform::query_file_info(icon, platform::Links::Follow)) return std::nullopt;
  return icon;
}

Result<void> set_app_icon(shell::Window& window, std::string_view variant) {
  const IconVariant chosen = choose_variant(variant);
  // Uses the compiled-in picture, so the window's icon does not depend on the files that
  // existing_icon_file looks for.
  if (auto set = window.set_icon_png(window_image(chosen)); !set) return set;
  const auto icon = existing_icon_file(chosen);
  auto exe = platform::executable::current_exe_path();
  if (!icon || !exe) return {};
  point_shortcuts_at(*icon, *exe);
  return {};
}

}  // namespace install
