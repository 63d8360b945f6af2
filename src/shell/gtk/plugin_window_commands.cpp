// Operations on the page's own window or on another window named by its label.
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/plugin_commands.h"

namespace shell::gtk {
namespace {

PluginBody on_target(std::function<Result<void>(AppWindow&)> action) {
  return answering([action = std::move(action)](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    if (auto done = action(**window); !done) return fail(done.error());
    return Json(nullptr);
  });
}

PluginBody on_target(void (AppWindow::*action)()) {
  return on_target([action](AppWindow& window) -> Result<void> {
    (window.*action)();
    return {};
  });
}

PluginBody query_target(bool (AppWindow::*query)() const) {
  return answering([query](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    return Json(((**window).*query)());
  });
}

}  // namespace

void add_window_commands(PluginTable& table) {
  table["plugin:window|start_dragging"] = on_target([](AppWindow& window) { return window.start_dragging(); });
  table["plugin:window|toggle_maximize"] = on_target(&AppWindow::toggle_maximize);
  table["plugin:window|minimize"] = on_target(&AppWindow::minimize);
  table["plugin:window|close"] = on_target(&AppWindow::request_close);
  table["plugin:window|is_maximized"] = query_target(&AppWindow::is_maximized);
  table["plugin:window|is_minimized"] = query_target(&AppWindow::is_minimized);
}

}  // namespace shell::gtk
