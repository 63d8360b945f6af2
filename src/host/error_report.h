// Sending the error log's lines to the report endpoint the page names.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace host {

// POSTs every non-blank log line to `endpoint` (https, or http to a loopback address) and, on
// a 2xx answer, removes exactly the lines sent. Answers how many were sent (0 for a blank log,
// without any request). Fails with the HTTP client's text or "Server returned <status>",
// leaving the log as it was.
Result<std::uint32_t> send_error_reports(const std::string& endpoint);

}  // namespace host
