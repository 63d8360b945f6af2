/*
 * Decides whether a window may run a plug-in command. A constant table, sorted by command
 * identifier, ties each command to the label patterns it is granted to; check_command_access finds
 * the entry by binary search and then tests the caller's origin and labels against it. Whatever
 * has no entry is refused, so a new plug-in command needs a line in the table before a page can
 * call it. There is no mutable state, so calls may come from several threads at once.
 */
#include "context/permissions.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "context/label_glob.h"

namespace context {
namespace {

// The two capabilities: the first window, and the windows a folder is opened in later.
constexpr std::array<std::string_view, 2> kEveryAppWindow{"main", "detached-*"};
// Without a "*" the pattern matches just the label "main", not "main2". "detached-*" above also
// covers "detached-7" and a bare "detached-".
constexpr std::array<std::string_view, 1> kMainOnly{"main"};

// One identifier and the label patterns it is granted to; every grant is for the
// application's own pages only. Kept de-duplicated and sorted by identifier.
struct CommandGrant {
  // Compared byte for byte with the full command name, prefix included; a "*" here would have no
  // special meaning.
  std::string_view identifier;
  // A view into one of the two arrays above. They have static storage, which lets the spans be
  // compile-time constants and stay valid for the whole run.
  std::span<const std::string_view> label_patterns;
};

// New entries go in at their place in byte order, not at the end of their group. "_" sorts before
// lower-case letters, so "set_as_window_menu" precedes "set_as_windows_menu_for_nsapp", and a name
// precedes its own extensions, as "read" does "read_dir". "plugin:window|create" is the one
// command held back from the detached windows.
constexpr CommandGrant kGrants[] = {
    {"plugin:app|bundle_type", kEveryAppWindow},
    {"plugin:app|identifier", kEveryAppWindow},
    {"plugin:app|name", kEveryAppWindow},
    {"plugin:app|register_listener", kEveryAppWindow},
    {"plugin:app|remove_listener", kEveryAppWindow},
    {"plugin:app|shell_version", kEveryAppWindow},
    {"plugin:app|version", kEveryAppWindow},
    {"plugin:clipboard-manager|read_text", kEveryAppWindow},
    {"plugin:clipboard-manager|write_text", kEveryAppWindow},
    {"plugin:dialog|ask", kEveryAppWindow},
    {"plugin:dialog|confirm", kEveryAppWindow},
    {"plugin:dialog|message", kEveryAppWindow},
    {"plugin:dialog|open", kEveryAppWindow},
    {"plugin:dialog|save", kEveryAppWindow},
    {"plugin:event|emit", kEveryAppWindow},
    {"plugin:event|emit_to", kEveryAppWindow},
    {"plugin:event|listen", kEveryAppWindow},
    {"plugin:event|unlisten", kEveryAppWindow},
    {"plugin:fs|copy_file", kEveryAppWindow},
    {"plugin:fs|create", kEveryAppWindow},
    {"plugin:fs|exists", kEveryAppWindow},
    {"plugin:fs|fstat", kEveryAppWindow},
    {"plugin:fs|ftruncate", kEveryAppWindow},
    {"plugin:fs|lstat", kEveryAppWindow},
    {"plugin:fs|mkdir", kEveryAppWindow},
    {"plugin:fs|open", kEveryAppWindow},
    {"plugin:fs|read", kEveryAppWindow},
    {"plugin:fs|read_dir", kEveryAppWindow},
    {"plugin:fs|read_file", kEveryAppWindow},
    {"plugin:fs|read_text_file", kEveryAppWindow},
    {"plugin:fs|read_text_file_lines", kEveryAppWindow},
    {"plugin:fs|read_text_file_lines_next", kEveryAppWindow},
    {"plugin:fs|remove", kEveryAppWindow},
    {"plugin:fs|rename", kEveryAppWindow},
    {"plugin:fs|scope-app-index", kEveryAppWindow},
    {"plugin:fs|scope-app-recursive", kEveryAppWindow},
    {"plugin:fs|seek", kEveryAppWindow},
    {"plugin:fs|stat", kEveryAppWindow},
    {"plugin:fs|truncate", kEveryAppWindow},
    {"plugin:fs|unwatch", kEveryAppWindow},
    {"plugin:fs|watch", kEveryAppWindow},
    {"plugin:fs|write", kEveryAppWindow},
    {"plugin:fs|write_file", kEveryAppWindow},
    {"plugin:fs|write_text_file", kEveryAppWindow},
    {"plugin:image|from_bytes", kEveryAppWindow},
    {"plugin:image|from_path", kEveryAppWindow},
    {"plugin:image|new", kEveryAppWindow},
    {"plugin:image|rgba", kEveryAppWindow},
    {"plugin:image|size", kEveryAppWindow},
    {"plugin:menu|append", kEveryAppWindow},
    {"plugin:menu|create_default", kEveryAppWindow},
    {"plugin:menu|get", kEveryAppWindow},
    {"plugin:menu|insert", kEveryAppWindow},
    {"plugin:menu|is_checked", kEveryAppWindow},
    {"plugin:menu|is_enabled", kEveryAppWindow},
    {"plugin:menu|items", kEveryAppWindow},
    {"plugin:menu|new", kEveryAppWindow},
    {"plugin:menu|popup", kEveryAppWindow},
    {"plugin:menu|prepend", kEveryAppWindow},
    {"plugin:menu|remove", kEveryAppWindow},
    {"plugin:menu|remove_at", kEveryAppWindow},
    {"plugin:menu|set_accelerator", kEveryAppWindow},
    {"plugin:menu|set_as_app_menu", kEveryAppWindow},
    {"plugin:menu|set_as_help_menu_for_nsapp", kEveryAppWindow},
    {"plugin:menu|set_as_window_menu", kEveryAppWindow},
    {"plugin:menu|set_as_windows_menu_for_nsapp", kEveryAppWindow},
    {"plugin:menu|set_checked", kEveryAppWindow},
    {"plugin:menu|set_enabled", kEveryAppWindow},
    {"plugin:menu|set_icon", kEveryAppWindow},
    {"plugin:menu|set_text", kEveryAppWindow},
    {"plugin:menu|text", kEveryAppWindow},
    {"plugin:path|basename", kEveryAppWindow},
    {"plugin:path|dirname", kEveryAppWindow},
    {"plugin:path|extname", kEveryAppWindow},
    {"plugin:path|is_absolute", kEveryAppWindow},
    {"plugin:path|join", kEveryAppWindow},
    {"plugin:path|normalize", kEveryAppWindow},
    {"plugin:path|resolve", kEveryAppWindow},
    {"plugin:path|resolve_directory", kEveryAppWindow},
    {"plugin:resources|close", kEveryAppWindow},
    {"plugin:shell|open", kEveryAppWindow},
    {"plugin:tray|get_by_id", kEveryAppWindow},
    {"plugin:tray|new", kEveryAppWindow},
    {"plugin:tray|remove_by_id", kEveryAppWindow},
    {"plugin:tray|set_icon", kEveryAppWindow},
    {"plugin:tray|set_icon_as_template", kEveryAppWindow},
    {"plugin:tray|set_menu", kEveryAppWindow},
    {"plugin:tray|set_show_menu_on_left_click", kEveryAppWindow},
    {"plugin:tray|set_temp_dir_path", kEveryAppWindow},
    {"plugin:tray|set_title", kEveryAppWindow},
    {"plugin:tray|set_tooltip", kEveryAppWindow},
    {"plugin:tray|set_visible", kEveryAppWindow},
    {"plugin:webview|create_webview_window", kEveryAppWindow},
    {"plugin:webview|get_all_webviews", kEveryAppWindow},
    {"plugin:webview|internal_toggle_devtools", kEveryAppWindow},
    {"plugin:webview|webview_position", kEveryAppWindow},
    {"plugin:webview|webview_size", kEveryAppWindow},
    {"plugin:window|available_monitors", kEveryAppWindow},
    {"plugin:window|close", kEveryAppWindow},
    {"plugin:window|create", kMainOnly},
    {"plugin:window|current_monitor", kEveryAppWindow},
    {"plugin:window|cursor_position", kEveryAppWindow},
    {"plugin:window|get_all_windows", kEveryAppWindow},
    {"plugin:window|hide", kEveryAppWindow},
    {"plugin:window|inner_position", kEveryAppWindow},
    {"plugin:window|inner_size", kEveryAppWindow},
    {"plugin:window|internal_toggle_maximize", kEveryAppWindow},
    {"plugin:window|is_always_on_top", kEveryAppWindow},
    {"plugin:window|is_closable", kEveryAppWindow},
    {"plugin:window|is_decorated", kEveryAppWindow},
    {"plugin:window|is_enabled", kEveryAppWindow},
    {"plugin:window|is_focused", kEveryAppWindow},
    {"plugin:window|is_fullscreen", kEveryAppWindow},
    {"plugin:window|is_maximizable", kEveryAppWindow},
    {"plugin:window|is_maximized", kEveryAppWindow},
    {"plugin:window|is_minimizable", kEveryAppWindow},
    {"plugin:window|is_minimized", kEveryAppWindow},
    {"plugin:window|is_resizable", kEveryAppWindow},
    {"plugin:window|is_visible", kEveryAppWindow},
    {"plugin:window|minimize", kEveryAppWindow},
    {"plugin:window|monitor_from_point", kEveryAppWindow},
    {"plugin:window|outer_position", kEveryAppWindow},
    {"plugin:window|outer_size", kEveryAppWindow},
    {"plugin:window|primary_monitor", kEveryAppWindow},
    {"plugin:window|scale_factor", kEveryAppWindow},
    {"plugin:window|set_position", kEveryAppWindow},
    {"plugin:window|set_theme", kEveryAppWindow},
    {"plugin:window|show", kEveryAppWindow},
    {"plugin:window|start_dragging", kEveryAppWindow},
    {"plugin:window|theme", kEveryAppWindow},
    {"plugin:window|title", kEveryAppWindow},
    {"plugin:window|toggle_maximize", kEveryAppWindow},
};
// The binary search below relies on this order; an entry out of place could be missed and its
// command refused, so the build stops instead. Equal neighbours would still pass this check.
static_assert(std::ranges::is_sorted(kGrants, {}, &CommandGrant::identifier));
// Adding or removing a grant must change this number too, so the set of granted commands cannot
// grow or shrink unnoticed.
static_assert(std::size(kGrants) == 132);

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

// Success carries no value; a refusal carries a message naming the command. The window and the web
// view in it have labels of their own, and a match on either one is enough.
Result<void> check_command_access(std::string_view identifier, std::string_view window_label,
                                  std::string_view webview_label, bool from_app_origin) {
  // Commands without the prefix, such as "read_directory", succeed here before origin or labels
  // are looked at; the table governs plug-in commands only.
  if (!identifier.starts_with(kPluginPrefix)) return {};
  // For an unknown name this is the next greater entry or the end: "plugin:fs|delete" lands on
  // "plugin:fs|exists", and "plugin:window|zoom" on the end.
  const auto grant = std::ranges::lower_bound(kGrants, identifier, {}, &CommandGrant::identifier);
  // The order matters: the end test must come before the entry is read, and the equality test
  // rejects a mere neighbour. A foreign origin fails before the patterns are tried.
  const bool granted = grant != std::end(kGrants) && grant->identifier == identifier && from_app_origin &&
                       std::ranges::any_of(grant->label_patterns, [&](std::string_view pattern) {
                         return label_matches(pattern, webview_label) || label_matches(pattern, window_label);
                       });
  // An unknown command, a foreign origin and an unmatched label all give the same message.
  // "plugin:window|create" from a window and web view both labelled "detached-3" ends here, since
  // "main" is its sole pattern; from "main" on the application's own page it passes.
  if (!granted) return fail("Command " + std::string(identifier) + " not allowed by ACL");
  return {};
}

}  // namespace context
