// The shell integrations as the Windows shell keeps them, under the current user's root: the
// program's verb on folders, folder backgrounds and drives; that verb as the default action of
// folders and drives; and the command of Win+E. Written over the registry interface so that
// the win32 build runs the same sequences against the real registry.
#pragma once

#include <string>

#include "common/result.h"
#include "install/win_integration.h"
#include "platform/registry.h"

namespace install::registry {

inline constexpr const char* kVerbName = "ZemrathTovimark";
inline constexpr const char* kMenuLabel = "Открыть в Tovimark";
inline constexpr const char* kFolderRoot = "Software\\Classes\\Directory\\shell";
inline constexpr const char* kBackgroundRoot = "Software\\Classes\\Directory\\Background\\shell";
inline constexpr const char* kDriveRoot = "Software\\Classes\\Drive\\shell";
inline constexpr const char* kWinEClassKey = "Software\\Classes\\CLSID\\{52205fd8-5dfb-447d-801a-d0b52f2e83e1}";
inline constexpr const char* kWinECommandKey =
    "Software\\Classes\\CLSID\\{52205fd8-5dfb-447d-801a-d0b52f2e83e1}\\shell\\opennewwindow\\command";

// Writes the verb under the three roots (true), or removes it from all three (false). A failing
// write ends the operation with its text; what was written before stays.
Result<void> set_context_menu(platform::registry::Registry& registry, const std::string& exe, bool enable);
// True: writes the verb afresh, then names it as the default of the folder and drive roots.
// False: removes those defaults only where they name the verb; `exe` is not used.
Result<void> set_default_handler(platform::registry::Registry& registry, const std::string& exe, bool enable);
// Writes the Win+E command (the quoted path and an empty "DelegateExecute"), or removes the
// class key whole (`exe` not used).
Result<void> set_win_e(platform::registry::Registry& registry, const std::string& exe, bool enable);
// The verb key under the folder root opens; the folder root's default names the verb; the
// Win+E command key opens. Failures read as false.
WinIntegrationStatus read_status(platform::registry::Registry& registry);

}  // namespace install::registry
