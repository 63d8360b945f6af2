// The shell's own commands (`plugin:<plugin>|<command>`) that a page may call once its
// window's grants allow them. Main thread. Each plug-in's commands live in a file of their
// own and join the table through its `add_*_commands`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "shell/gtk/app_window.h"
#include "shell/plugin_arguments.h"

namespace shell::gtk {

class GtkShell;

// One call of a plug-in command. `answer` settles the page's call; it may be kept and called
// later (a dialog answers when it closes), from any thread, and only its first call counts.
struct PluginCall {
  GtkShell& shell;
  std::shared_ptr<AppWindow> caller;
  const Json& args;
  std::function<void(Result<Json>)> answer;
};

using PluginBody = std::function<void(PluginCall&)>;
using PluginTable = std::map<std::string, PluginBody, std::less<>>;

// A body that answers at once with what `body` returns.
PluginBody answering(std::function<Result<Json>(PluginCall&)> body);

// The window a window command acts on: the one its "label" names, else the caller's own.
Result<AppWindow*> target_window(PluginCall& call);

void add_event_commands(PluginTable& table);
void add_window_commands(PluginTable& table);
void add_dialog_commands(PluginTable& table);
void add_clipboard_commands(PluginTable& table);
void add_watch_commands(PluginTable& table);
void add_webview_commands(PluginTable& table);

// Runs the granted command `identifier` for the page of `caller` and answers through
// `answer` exactly once. A command this shell does not provide fails with a text that says so.
void run_plugin_command(GtkShell& shell, const std::shared_ptr<AppWindow>& caller, std::string_view identifier,
                        const Json& args, std::function<void(Result<Json>)> answer);

}  // namespace shell::gtk
