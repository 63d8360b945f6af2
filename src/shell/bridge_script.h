// The script the shell injects at the start of every page of its windows: the page's one
// door to commands and events, `window.__shell`.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The name under `window.webkit.messageHandlers` that the bridge posts calls to.
inline constexpr std::string_view ipc_handler_name = "shellIpc";

// The bridge for the window `label`: `invoke(name, args)`, `listen(event, handler)`,
// `channel(handler) → id`, `closeChannel(id)`, `label`.
std::string bridge_script(std::string_view label);

}  // namespace shell
