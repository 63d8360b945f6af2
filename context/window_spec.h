// A window's configuration: the record the context opens "main" with and that pages create
// their further windows from. Keys left out take their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace context {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Rgba&) const = default;
};

enum class Theme { light, dark };

struct WindowSpec {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // a page path of the application's origin, or an outside address
  std::string title = "Zemrath Tovimark";
  std::optional<std::string> user_agent;
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool focus = true, focusable = true, visible = true;
  bool decorations = true, shadow = true, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool content_protected = false, skip_taskbar = false;
  std::optional<Theme> theme;  // none: follow the system
  std::optional<Rgba> background_color;
  std::optional<std::string> parent;  // label of the owning window
  bool drag_drop_enabled = true;
  bool incognito = false, zoom_hotkeys_enabled = false, use_https_scheme = false;
  std::optional<bool> devtools;  // none: the build's default
};

// Reads the camelCase JSON form (unknown keys ignored, null = left out). Fails on a value of
// the wrong type or out of range, naming the key. "backgroundColor" is [r, g, b], [r, g, b, a]
// (0 to 255) or "#rgb", "#rrggbb", "#rrggbbaa".
Result<WindowSpec> window_spec_from_json(const Json& value);

}  // namespace context
