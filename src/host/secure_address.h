// Which addresses the program may send its own data to.
#pragma once

#include <string>

#include "common/result.h"

namespace host {

// Accepts an https address, or an http one whose host is this computer (localhost, 127.0.0.0/8,
// ::1). Fails with the URL parser's text, or with a fixed text for any other address.
Result<void> check_secure_address(const std::string& address);

}  // namespace host
