// The shell's own commands (`plugin:<plugin>|<command>`) that a page may call once its
// window's grants allow them. Main thread.
#pragma once

#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "shell/gtk/app_window.h"

namespace shell::gtk {

class GtkShell;

// Runs the granted command `identifier` for the page of `caller`. A command this shell does
// not provide fails with a text that says so.
Result<Json> run_plugin_command(GtkShell& shell, AppWindow& caller, std::string_view identifier, const Json& args);

}  // namespace shell::gtk
