// Further windows a page opens, and the operations it runs on them by label.
#include <string_view>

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
  if (spec->url.find("://") != std::string::npos || spec->url.starts_with("about:")) {
    return fail("a window's page must be one of the application's own");
  }
  if (auto opened = call.shell.open_window(*spec); !opened) return fail(opened.error());
  return Json(nullptr);
}

struct Point {
  double x = 0, y = 0;
};

// Reads {"Logical": {x, y}} or {"Physical": {x, y}} into logical coordinates of `window`.
Result<Point> logical_position(const Json& args, const AppWindow& window) {
  auto value = args.find("value");
  if (value == args.end() || !value->is_object() || value->size() != 1) return fail("missing position value");
  const auto entry = value->begin();
  const std::string& kind = entry.key();
  const Json& point = entry.value();
  if (!point.is_object()) return fail("a position needs numbers x and y");
  if (kind != "Logical" && kind != "Physical") return fail("a position is Logical or Physical, not " + kind);
  auto x = point.find("x"), y = point.find("y");
  if (x == point.end() || y == point.end() || !x->is_number() || !y->is_number()) {
    return fail("a position needs numbers x and y");
  }
  const double scale = kind == "Physical" ? window.scale_factor() : 1.0;
  return Point{x->get<double>() / scale, y->get<double>() / scale};
}

}  // namespace

void add_webview_commands(PluginTable& table) {
  table["plugin:webview|create_webview_window"] = answering(create_window);
  table["plugin:window|create"] = answering(create_window);
  table["plugin:window|show"] = answering([](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    (*window)->show();
    return Json(nullptr);
  });
  table["plugin:window|hide"] = answering([](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    (*window)->hide();
    return Json(nullptr);
  });
  table["plugin:window|set_position"] = answering([](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    auto position = logical_position(call.args, **window);
    if (!position) return fail(position.error());
    (*window)->move_to(position->x, position->y);
    return Json(nullptr);
  });
}

}  // namespace shell::gtk
