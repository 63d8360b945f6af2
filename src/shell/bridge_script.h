// The script the shell injects at the start of every page of its windows: the page's one
// door to commands and events, `window.__shell`.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The name under `window.webkit.messageHandlers` that the bridge posts calls to.
inline constexpr std::string_view ipc_handler_name = "shellIpc";

// The bridge for the window `label`: `invoke(name, args)`, `listen(event, handler)`,
// `channel(handler) → id`, `closeChannel(id)`, `label`. It posts each call as `key` followed
// by the message text; the key is kept from the page's other scripts and frames, so that a
// message carrying it comes from the bridge in the frame the script was injected into.
std::string bridge_script(std::string_view label, std::string_view key);

}  // namespace shell
