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
};

struct WindowSpec {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";
  std::string title = "Zemrath Tovimark";
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool focus = true, focusable = true, visible = true;
  bool decorations = true, shadow = true, transparent = false;
  bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
  std::optional<Rgba> background_color;
  bool drag_drop_enabled = true;
};

// Reads the camelCase JSON form (unknown keys ignored); fails on a key of the wrong type.
Result<WindowSpec> window_spec_from_json(const Json& value);

}  // namespace context
