// Which window may call which shell command (`plugin:<plugin>|<command>`).
#pragma once

#include <string_view>

#include "common/result.h"

namespace context {

// Allows program commands (no "plugin:" prefix) at once; a plug-in command only when a grant
// of the application's own origin matches the window or web-view label ("main" gets every
// granted command, "detached-*" all but "plugin:window|create", any other label none).
// A refusal is the text "Command {identifier} not allowed by ACL".
Result<void> check_command_access(std::string_view identifier, std::string_view window_label,
                                  std::string_view webview_label, bool from_app_origin);

}  // namespace context
