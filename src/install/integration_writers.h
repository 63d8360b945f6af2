// The system's side of the shell integration switches: the Windows shell's registry entries, or
// this desktop's entries and mimeapps.list.
#pragma once

#include "common/result.h"
#include "install/win_integration.h"

namespace install::integration {

// The folders' context-menu entry that opens them in the program.
Result<void> set_context_menu(bool enable);
// The program as the default handler of folders.
Result<void> set_default_handler(bool enable);
// The program as what the Win+E key opens.
Result<void> set_win_e(bool enable);
// Which of the three are set now.
WinIntegrationStatus read_status();

}  // namespace install::integration
