// Carries out the routing of a page's call (shell/call_routing.h) on GTK: answers go to the
// page of the calling window, plug-in commands run on the shell.
#pragma once

#include <memory>
#include <string>

#include "shell/gtk/app_window.h"
#include "shell/shell.h"

namespace shell::gtk {

class GtkShell;

// Routes the call in the message that the page of `caller` posted; program commands get
// `handle`, the caller's thread-safe face. Main thread.
void route_page_call(GtkShell& shell, const CommandHandler& dispatch, const std::shared_ptr<AppWindow>& caller,
                     const std::shared_ptr<Window>& handle, const PostedMessage& message);

}  // namespace shell::gtk
