/*
 * Gives the program's launchers in the programs and desktop folders a new icon. Each ".desktop"
 * file is loaded, its Exec line is split to see whether it starts this executable, and only then
 * is its Icon line rewritten and stored. A folder or launcher that cannot be read or written is
 * passed over, and nothing is reported to the caller.
 */
#include "install/icon_shortcuts.h"

#include <filesystem>

#include "common/path_rules.h"
#include "install/key_file_store.h"
#include "platform/dir_listing.h"
#include "platform/known_folders.h"

namespace install {
namespace {

// Equal text is enough; otherwise the file system decides, so a link to the executable matches
// too. The error code keeps a missing file from throwing: it compares as different.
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
    // Compared in escaped form, as the file holds it. A launcher already right is not rewritten;
    // one without an Icon line differs and gets one.
    if ((*launcher)->get(kDesktopEntryGroup, "Icon") == escape_value(icon)) continue;
    (*launcher)->set(kDesktopEntryGroup, "Icon", escape_value(icon));
    [[maybe_unused]] auto ignored = store_key_file(path, **launcher);
  }
}

}  // namespace

std::string_view icon_file_type() { return ".png"; }

void point_shortcuts_at(const std::string& icon, const std::string& exe) {
  using platform::known_folders::Folder;
  for (Folder folder : {Folder::Programs, Folder::Desktop}) {
    if (auto path = platform::known_folders::path_of(folder)) point_launchers_at(*path, icon, exe);
  }
}

}  // namespace install
