// Operations on the page's own window or on another window named by its label.
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/plugin_commands.h"
#include "shell/window_position.h"

namespace shell::gtk {
namespace {

// The base of the window actions: it finds the target first, so the action runs only with a window
// in hand. A failure of either step becomes the answer, and success answers null.
PluginBody on_target(std::function<Result<void>(PluginCall&, AppWindow&)> action) {
  return answering([action = std::move(action)](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    if (auto done = action(call, **window); !done) return fail(done.error());
    return Json(nullptr);
  });
}

// For actions that need no arguments. Which overload a lambda gets follows from its parameters, as
// std::function converts only from what it can call.
PluginBody on_target(std::function<Result<void>(AppWindow&)> action) {
  return on_target([action = std::move(action)](PluginCall&, AppWindow& window) { return action(window); });
}

// For state changes that return nothing: once the window is found, the answer is null.
PluginBody on_target(void (WindowState::*action)()) {
  return on_target([action](AppWindow& window) -> Result<void> {
    (window.state().*action)();
    return {};
  });
}

// Like on_target, but the answer is the boolean the query returns.
PluginBody query_target(bool (WindowState::*query)() const) {
  return answering([query](PluginCall& call) -> Result<Json> {
    auto window = target_window(call);
    if (!window) return fail(window.error());
    return Json(((**window).state().*query)());
  });
}

// The page's theme is light or dark; what GTK draws for it (the drop-down lists' menus, the
// dialogs) follows. One setting for every window, as the theme is the whole program's.
Result<Json> set_theme(PluginCall& call) {
  auto value = text_arg(call.args, "value");
  if (!value) return fail(value.error());
  if (*value != "dark" && *value != "light") return fail("a theme is dark or light, not " + *value);
  // In the variable arguments the bool is promoted to int, the type a gboolean property is read
  // as; the null ends the property list.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", *value == "dark", nullptr);
  return Json(nullptr);
}

}  // namespace

void add_window_commands(PluginTable& table) {
  table["plugin:window|start_dragging"] = on_target([](AppWindow& window) { return window.dragging().start(); });
  table["plugin:window|toggle_maximize"] = on_target(&WindowState::toggle_maximize);
  table["plugin:window|minimize"] = on_target(&WindowState::minimize);
  table["plugin:window|close"] = on_target([](AppWindow& window) -> Result<void> {
    // The null answer means that closing was requested, and says nothing of whether the window has
    // gone.
    window.close_protocol().request();
    return {};
  });
  table["plugin:window|is_maximized"] = query_target(&WindowState::is_maximized);
  table["plugin:window|is_minimized"] = query_target(&WindowState::is_minimized);
  table["plugin:window|set_theme"] = answering(set_theme);
  table["plugin:window|show"] = on_target(&WindowState::show);
  table["plugin:window|hide"] = on_target(&WindowState::hide);
  table["plugin:window|set_position"] = on_target([](PluginCall& call, AppWindow& window) -> Result<void> {
    // The scale factor is the target window's, which may differ from the caller's. A position that
    // can't be read fails before anything moves.
    auto position = logical_position(call.args, window.state().scale_factor());
    if (!position) return fail(position.error());
    window.state().move_to(position->x, position->y);
    return {};
  });
}

}  // namespace shell::gtk
