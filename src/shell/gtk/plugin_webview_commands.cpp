// Further windows a page opens.
#include "shell/app_origin.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/plugin_commands.h"

namespace shell::gtk {
namespace {

// Opens the window of the call's "options" record; the answer says it exists.
Result<Json> create_window(PluginCall& call) {
  auto options = call.args.find("options");
  if (options == call.args.end() || !options->is_object()) return fail("missing window options");
  auto spec = context::window_spec_from_json(*options);
  if (!spec) return fail(spec.error());
  if (!options->contains("label")) return fail("a window needs a label");
  // A page may open only the application's own pages: nothing else may reach the commands.
  if (!is_app_page_path(spec->url)) return fail("a window's page must be one of the application's own");
  if (auto opened = call.shell.open_window(*spec); !opened) return fail(opened.error());
  return Json(nullptr);
}

}  // namespace

void add_webview_commands(PluginTable& table) {
  table["plugin:webview|create_webview_window"] = answering(create_window);
  table["plugin:window|create"] = answering(create_window);
}

}  // namespace shell::gtk
