// Numeric network addresses.
#pragma once

#include <string>

namespace platform::network {

// True when `host` is a numeric address of this computer: 127.0.0.0/8 or ::1.
bool is_loopback_address(const std::string& host);

}  // namespace platform::network
