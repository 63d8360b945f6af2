#include "shell/gtk/plugin_commands.h"

#include <algorithm>
#include <cctype>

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

const Json* find_arg(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

}  // namespace

PluginBody answering(std::function<Result<Json>(PluginCall&)> body) {
  return [body = std::move(body)](PluginCall& call) { call.answer(body(call)); };
}

Result<std::string> text_arg(const Json& args, const char* key) {
  const Json* found = find_arg(args, key);
  if (found == nullptr || !found->is_string()) return fail(std::string("missing text argument ") + key);
  return found->get<std::string>();
}

Result<std::uint64_t> id_arg(const Json& args, const char* key) {
  const Json* found = find_arg(args, key);
  if (found == nullptr || !found->is_number_unsigned()) return fail(std::string("missing id argument ") + key);
  return found->get<std::uint64_t>();
}

bool is_name_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Result<AppWindow*> target_window(PluginCall& call) {
  const Json* label = find_arg(call.args, "label");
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
  found->second(call);
}

}  // namespace shell::gtk
