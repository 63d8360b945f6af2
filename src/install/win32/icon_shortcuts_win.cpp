#include "install/icon_shortcuts.h"

#include "common/path_rules.h"
#include "install/app_icon.h"
#include "platform/shell_shortcuts.h"

namespace install {

std::string_view icon_file_type() { return ".ico"; }

// Then the shell is told to show the change, whether or not a shortcut changed.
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

}  // namespace install
