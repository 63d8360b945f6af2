// Which addresses the program may send its own data to.
#pragma once

#include <string>

#include "common/result.h"

namespace host {

// Accepts an https address, or an http one whose host is this computer (localhost, 127.0.0.0/8,
// ::1). A malformed address fails with "URL rejected: " and what is wrong, any other with a
// fixed text.
Result<void> check_secure_address(const std::string& address);

}  // namespace host
