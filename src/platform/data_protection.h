// Sealing bytes so that only the current user account can read them back (the data protection
// API in user scope on Windows; a key held by the desktop's Secret Service and AES-256-GCM here).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace platform::data_protection {

// The first byte of every sealed form. No JSON text begins with it, so plain and sealed
// content can be told apart by their first byte.
inline constexpr char kSealedFormVersion = '\x01';

// The sealed form of `plain`, or none when this desktop has no key store that answers: the
// caller then keeps the plain bytes private by file permissions alone. Fails with the key
// store's or the cipher's text.
Result<std::optional<std::string>> protect(std::string_view plain);

// The plain bytes of a form that `protect` sealed for this user; fails when the key is not
// to be had, or the bytes were altered or sealed for someone else.
Result<std::string> unprotect(std::string_view sealed);

}  // namespace platform::data_protection
