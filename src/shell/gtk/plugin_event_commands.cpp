// Events between pages: listening, unlistening and emitting to every window.
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/plugin_commands.h"

namespace shell::gtk {
namespace {

// Listen and emit both take their event name through here, so a name one of them refuses, such as
// an empty one, is refused by the other too.
Result<std::string> event_name_arg(const Json& args) {
  auto name = text_arg(args, "event");
  if (!name) return name;
  if (name->empty() || !is_name_text(*name)) return fail("invalid event name: " + *name);
  return name;
}

}  // namespace

void add_event_commands(PluginTable& table) {
  table["plugin:event|listen"] = answering([](PluginCall& call) -> Result<Json> {
    auto event = event_name_arg(call.args);
    if (!event) return fail(event.error());
    auto handler = id_arg(call.args, "handler");
    if (!handler) return fail(handler.error());
    // The page's handler id doubles as the event id: listening with handler 7 answers 7, and
    // unlisten with eventId 7 passes that same number on to remove_listener.
    call.caller->bridge().add_listener(*event, *handler);
    return Json(*handler);
  });
  table["plugin:event|unlisten"] = answering([](PluginCall& call) -> Result<Json> {
    auto id = id_arg(call.args, "eventId");
    if (!id) return fail(id.error());
    call.caller->bridge().remove_listener(*id);
    return Json(nullptr);
  });
  table["plugin:event|emit"] = answering([](PluginCall& call) -> Result<Json> {
    auto event = event_name_arg(call.args);
    if (!event) return fail(event.error());
    auto payload = call.args.find("payload");
    // A payload left out is sent as null, so listeners can't tell it from an explicit null.
    call.shell.emit_to_all(*event, payload == call.args.end() ? Json(nullptr) : *payload);
    return Json(nullptr);
  });
}

}  // namespace shell::gtk
