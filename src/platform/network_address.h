// Which addresses the program may reach: every request it sends, and every redirect it follows,
// passes the one rule here.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace platform::network {

// Accepts an https address, or an http one whose host is this computer (localhost, 127.0.0.0/8,
// ::1). Curl is handed 127.0.0.1 and ::1 for localhost rather than asking a resolver; Windows'
// resolver answers that name itself. "localhost." is refused: resolvers ask DNS for it. A malformed address fails with
// "URL rejected: " and what is wrong, any other with a fixed text.
Result<void> check_secure_address(const std::string& address);

// Where an http or https address goes: two addresses of one origin share their credentials.
struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address within its brackets
  unsigned port = 0;   // the scheme's own where none is written
  bool operator==(const Origin&) const = default;
};

// The origin of `address`, or the failure check_secure_address gives it when it is malformed or
// of another scheme.
Result<Origin> origin_of(const std::string& address);

// True when `reference` begins with a URL scheme and its colon: an ASCII letter, then letters,
// digits, "+", "-" or "." (an absolute address rather than one relative to another).
bool has_url_scheme(std::string_view reference);

// True when `host` is a numeric address of this computer: 127.0.0.0/8 or ::1.
bool is_loopback_address(const std::string& host);

// True when `host` is the name localhost, in any letter case and without a trailing dot.
bool is_localhost_name(std::string_view host);

}  // namespace platform::network
