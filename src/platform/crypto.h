// The system's cryptographically secure random bytes and its SHA-256 (OpenSSL here, the
// Cryptography API: Next Generation on Windows).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::crypto {

// Fills `size` bytes at `out`; false when the system's generator fails (never a weaker one).
bool random_bytes(unsigned char* out, std::size_t size);

// The SHA-256 digest of `bytes`.
std::array<unsigned char, 32> sha256(std::string_view bytes);

}  // namespace platform::crypto
