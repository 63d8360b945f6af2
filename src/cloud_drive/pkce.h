// The proof key of one sign-in (RFC 7636, method S256).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace cloud_drive {

struct PkcePair {
  std::string verifier;   // 64 characters of the unreserved set
  std::string challenge;  // 43 characters: BASE64URL(SHA256(verifier)), no "="
};

// `count` characters drawn uniformly from the 66 unreserved characters with the system's
// cryptographically secure generator; fails when it cannot give random bytes.
Result<std::string> pkce_random_string(std::size_t count);

// The S256 challenge of `verifier`.
std::string pkce_challenge_of(std::string_view verifier);

// A fresh verifier and its challenge; fails rather than use a weaker random source.
Result<PkcePair> generate_pkce_pair();

}  // namespace cloud_drive
