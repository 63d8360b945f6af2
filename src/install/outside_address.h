// The outside addresses the page may be pointed elsewhere for (a test server on this computer):
// the setting of the same name, when there is one. Which addresses may be reached at all is
// platform/network_address.h's rule, applied where each request is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace install {

// The setting "update_base" or "report_endpoint", or none when unset; any other key fails.
Result<std::optional<std::string>> outside_address(std::string_view key);

}  // namespace install
