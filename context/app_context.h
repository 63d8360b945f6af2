// Everything the shell needs before its event loop starts, fixed at build time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "context/asset_table.h"
#include "context/window_spec.h"

namespace context {

// The page is served from "app://localhost/…", local files through "asset://localhost/<path>".
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAssetScheme = "asset";

struct Icon {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, not premultiplied
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the single-instance lock
  std::string description;
  std::string package_name;
  std::vector<std::string> authors;
  std::vector<WindowSpec> windows;  // opened at start-up in this order when `create` is set
  // Sent with every page of the application's origin: scripts only from that origin, local
  // files only as pictures and media through the asset scheme.
  std::string content_security_policy;
  Json plugin_settings;  // per plug-in name, handed to each plug-in when it starts
  Icon default_icon;
  EmbeddedAssetTable assets;
};

// Assembles the context from compiled-in data; reads nothing.
AppContext build_app_context(EmbeddedAssetTable assets);

// The body of the start-up thread that builds the context.
AppContext context_thread_main(EmbeddedAssetTable assets);

}  // namespace context
