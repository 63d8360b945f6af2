// The Windows shell's shortcut files (.lnk) that start this program, and the shell's icon
// cache. The win32 build only: this desktop's launchers are desktop entries, which the icon
// switch handles itself.
#pragma once

#if defined(_WIN32)
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::shell_shortcuts {

// The folders that hold the program's shortcuts, in this order: the user's Start-menu
// programs, the program's folder there ("Zemrath Tovimark"), the taskbar's pins, all users'
// Start-menu programs and the program's folder there, the user's desktop, the shared desktop.
// A folder whose base (known folder, environment variable) is unavailable is left out.
std::vector<std::string> shortcut_folders();

// Full paths of the entries of `folder`, not descending into sub-folders; none when it cannot
// be listed.
std::vector<std::string> entries_of(const std::string& folder);

// Points the shortcut at `path` at the icon file `icon` (index 0) and saves it in place, when
// its target is `exe`; everything else in it is saved as loaded. Answers whether it changed it;
// fails when the shortcut cannot be loaded or saved.
Result<bool> set_icon_if_target(const std::string& path, const std::string& exe, const std::string& icon);

// Has the shell refresh its icon cache ("ie4uinit.exe -show" from the system folder); not
// waited for.
Result<void> refresh_icon_cache();

}  // namespace platform::shell_shortcuts
#endif
