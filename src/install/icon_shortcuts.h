// Where the system keeps the program's shortcuts, and how they are pointed at an icon file:
// Windows' shortcuts take icon files, this desktop's launchers the pictures themselves.
#pragma once

#include <string>
#include <string_view>

namespace install {

// The file type of the icon files beside the program (".ico" or ".png").
std::string_view icon_file_type();

// Points every shortcut or launcher of ours that starts `exe` at `icon`; failures are ignored.
void point_shortcuts_at(const std::string& icon, const std::string& exe);

}  // namespace install
