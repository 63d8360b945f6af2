/*
 * Looks a command up by its full identifier in one table, built on first use from each plug-in's
 * add function, and runs the body found there. An unknown identifier is answered with a failure at
 * once; a known one leaves the answer to its body.
 */
#include "shell/gtk/plugin_commands.h"

#include "shell/gtk/gtk_shell.h"

namespace shell::gtk {
namespace {

const PluginTable& plugin_table() {
  static const PluginTable table = [] {
    PluginTable built;
    add_event_commands(built);
    add_window_commands(built);
    add_dialog_commands(built);
    add_clipboard_commands(built);
    add_watch_commands(built);
    add_webview_commands(built);
    return built;
  }();
  return table;
}

}  // namespace

PluginBody answering(std::function<Result<Json>(PluginCall&)> body) {
  return [body = std::move(body)](PluginCall& call) { call.answer(body(call)); };
}

Result<AppWindow*> target_window(PluginCall& call) {
  const Json* label = find_arg(call.args, "label");
  // A label that is absent or not text selects the caller's own window; a text label that names no
  // window fails instead of falling back.
  if (label == nullptr || !label->is_string()) return call.caller.get();
  AppWindow* window = call.shell.window_named(label->get<std::string>());
  if (window == nullptr) return fail("window not found");
  return window;
}

void run_plugin_command(GtkShell& shell, const std::shared_ptr<AppWindow>& caller, std::string_view identifier,
                        const Json& args, std::function<void(Result<Json>)> answer) {
  const auto& table = plugin_table();
  auto found = table.find(identifier);
  if (found == table.end()) {
    answer(fail("Command " + std::string(identifier) + " is not provided by this shell"));
    return;
  }
  PluginCall call{shell, caller, args, std::move(answer)};
  // The call is a local that refers to `args`, so a body that answers later has to copy what it
  // still needs, `answer` included.
  found->second(call);
}

}  // namespace shell::gtk
