// Everything the shell needs before its event loop starts, fixed at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/asset_table.h"
#include "context/window_spec.h"

namespace context {

struct Icon {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, not premultiplied
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the single-instance lock
  std::vector<WindowSpec> windows;
  Icon default_icon;
  EmbeddedAssetTable assets;
};

// Assembles the context from compiled-in data; reads nothing.
AppContext build_app_context(EmbeddedAssetTable assets);

// The body of the start-up thread that builds the context.
AppContext context_thread_main(EmbeddedAssetTable assets);

}  // namespace context
