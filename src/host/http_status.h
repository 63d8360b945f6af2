// HTTP status codes as the user is shown them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The standard reason phrase of `code` ("Not Found" for 404), or none for an unregistered code.
std::optional<std::string_view> reason_phrase(long code);

// "<code> <reason phrase>", or "<code> <unknown status code>" for an unregistered code.
std::string status_line(long code);

}  // namespace host
