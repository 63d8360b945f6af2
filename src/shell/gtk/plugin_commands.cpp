#include "shell/gtk/plugin_commands.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "shell/gtk/gtk_shell.h"

namespace shell::gtk {
namespace {

struct PluginCall {
  GtkShell& shell;
  AppWindow& caller;
  const Json& args;
};

using PluginBody = std::function<Result<Json>(PluginCall&)>;

Result<std::string> text_arg(const Json& args, const char* key) {
  auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end() || !found->is_string()) return fail(std::string("missing text argument ") + key);
  return found->get<std::string>();
}

Result<std::uint64_t> id_arg(const Json& args, const char* key) {
  auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end() || !found->is_number_unsigned()) return fail(std::string("missing id argument ") + key);
  return found->get<std::uint64_t>();
}

Result<std::string> event_name_arg(const Json& args) {
  auto name = text_arg(args, "event");
  if (!name) return name;
  const bool valid = !name->empty() && std::all_of(name->begin(), name->end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
  });
  if (!valid) return fail("invalid event name: " + *name);
  return name;
}

// The window a window command acts on: the one its `label` names, else the caller's own.
Result<AppWindow*> target_window(PluginCall& call) {
  auto label = call.args.is_object() ? call.args.find("label") : call.args.end();
  if (label == call.args.end() || !label->is_string()) return &call.caller;
  AppWindow* window = call.shell.window_named(label->get<std::string>());
  if (window == nullptr) return fail("window not found");
  return window;
}

PluginBody on_target(std::function<Result<void>(AppWindow&)> action) {
  return [action = std::move(action)](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    if (auto done = action(**window); !done) return fail(done.error());
    return Json(nullptr);
  };
}

const std::map<std::string, PluginBody, std::less<>>& plugin_table() {
  static const std::map<std::string, PluginBody, std::less<>> table = {
      {"plugin:event|listen",
       [](PluginCall& call) -> Result<Json> {
         auto event = event_name_arg(call.args);
         if (!event) return fail(event.error());
         auto handler = id_arg(call.args, "handler");
         if (!handler) return fail(handler.error());
         call.caller.add_listener(*event, *handler);
         return Json(*handler);
       }},
      {"plugin:event|unlisten",
       [](PluginCall& call) -> Result<Json> {
         auto id = id_arg(call.args, "eventId");
         if (!id) return fail(id.error());
         call.caller.remove_listener(*id);
         return Json(nullptr);
       }},
      {"plugin:event|emit",
       [](PluginCall& call) -> Result<Json> {
         auto event = event_name_arg(call.args);
         if (!event) return fail(event.error());
         auto payload = call.args.find("payload");
         call.shell.emit_to_all(*event, payload == call.args.end() ? Json(nullptr) : *payload);
         return Json(nullptr);
       }},
      {"plugin:window|start_dragging", on_target([](AppWindow& window) { return window.start_dragging(); })},
      {"plugin:window|toggle_maximize", on_target([](AppWindow& window) -> Result<void> {
         window.toggle_maximize();
         return {};
       })},
      {"plugin:window|minimize", on_target([](AppWindow& window) -> Result<void> {
         window.minimize();
         return {};
       })},
      {"plugin:window|close", on_target([](AppWindow& window) -> Result<void> {
         window.request_close();
         return {};
       })},
      {"plugin:window|is_maximized",
       [](PluginCall& call) -> Result<Json> {
         auto window = target_window(call);
         if (!window) return fail(window.error());
         return Json((*window)->is_maximized());
       }},
      {"plugin:window|is_minimized",
       [](PluginCall& call) -> Result<Json> {
         auto window = target_window(call);
         if (!window) return fail(window.error());
         return Json((*window)->is_minimized());
       }},
  };
  return table;
}

}  // namespace

Result<Json> run_plugin_command(GtkShell& shell, AppWindow& caller, std::string_view identifier, const Json& args) {
  const auto& table = plugin_table();
  auto found = table.find(identifier);
  if (found == table.end()) return fail("Command " + std::string(identifier) + " is not provided by this shell yet");
  PluginCall call{shell, caller, args};
  return found->second(call);
}

}  // namespace shell::gtk
