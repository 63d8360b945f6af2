// The shell integrations on a freedesktop desktop: the folder entry is a desktop entry of this
// program in the user's applications folder that handles "inode/directory" (so that every file
// manager's "Open with" offers it), and the default folder handler is the "inode/directory"
// default in the user's mimeapps.list that decides it in the XDG lookup (a desktop's own list,
// "gnome-mimeapps.list", comes before the common one). Win+E has no equivalent here.
#pragma once

#include <string>

#include "common/result.h"
#include "install/win_integration.h"

namespace install::desktop {

// The desktop entry's file name, which is its id in mimeapps.list.
inline constexpr const char* kFolderEntryId = "zemrath-tovimark-folders.desktop";
// Where the entry remembers the folder default it replaced, to give it back on disable.
inline constexpr const char* kPreviousDefaultKey = "X-Previous-Folder-Handler";
// The answer to enabling Win+E.
inline constexpr const char* kNoWinE = "Win+E has no equivalent on this desktop";

// Writes (true) or removes (false) the folder entry; keys others added to it stay on rewrite.
Result<void> set_context_menu(bool enable);
// True: puts the folder entry in place and makes it the default in the user's list that decides
// (the first of theirs that names one, else the common mimeapps.list), remembering there what it
// replaced. False: only while that default still names the entry, gives back the remembered
// default, or takes out the line (and the group or file it made); another program's default
// stays. Either edit leaves every other byte of the list as it was.
Result<void> set_default_handler(bool enable);
// Enabling fails with kNoWinE and changes nothing; disabling succeeds.
Result<void> set_win_e(bool enable);
// The entry exists; the first list in the XDG lookup that names a folder default names it;
// Win+E is always off.
WinIntegrationStatus read_status();

// Paths the writers use, for the tests and the icon switch; the user's common mimeapps.list.
std::string folder_entry_path();
std::string user_mimeapps_path();

}  // namespace install::desktop
