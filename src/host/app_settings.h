// Settings the program must not carry in its own text (client credentials, the update
// publisher's key, outside addresses): "settings.json" in the data folder, a JSON object of
// string values, where each key can be overridden by the environment variable "FM_" followed
// by the key in upper case ("google_client_id" by "FM_GOOGLE_CLIENT_ID").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace host::settings {

// The setting's text, or none when neither the environment nor the file sets it. A file that
// is not a JSON object, or a value for `key` that is not a string, fails with
// "Cannot read settings: " and the reason.
Result<std::optional<std::string>> read(std::string_view key);

// The environment variable that overrides `key`.
std::string environment_name(std::string_view key);

}  // namespace host::settings
