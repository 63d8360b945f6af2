// Where a page's call goes: to the shell's own plug-in commands when the window's grants allow
// them, else to the program's commands, which only pages of the application's origin reach.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/app_window.h"
#include "shell/shell.h"

namespace shell::gtk {

class GtkShell;

// Reads the message `text` that the page of `caller` posted and routes its call. Every call is
// answered exactly once; a message that cannot be read is answered with why, when it names its
// call. Main thread.
void route_page_call(GtkShell& shell, const CommandHandler& dispatch, const std::shared_ptr<AppWindow>& caller,
                     const std::string& text);

}  // namespace shell::gtk
