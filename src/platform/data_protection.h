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

// The texts of the KeyringLocked failures, while the desktop's keyring stays locked (the user
// did not unlock it when asked).
inline constexpr const char* kLockedForSaving = "The keyring is locked: nothing is saved until it is unlocked";
inline constexpr const char* kLockedForReading =
    "The keyring is locked: the protected data cannot be read until it is unlocked";
// The answer where the keyring has no login keyring to keep a new key in: the user must set
// one up first (asking the keyring to make one would prompt for a new password on its own).
inline constexpr const char* kNoKeyringSetUp =
    "No keyring is set up to keep this program's key: set up the desktop's keyring (a login keyring), then try again; "
    "nothing is saved";

// The sealed form of `plain`, or none when this desktop has no key store at all: the caller
// then keeps the plain bytes private by file permissions alone. A key store that is there but
// locked, without a keyring (kNoKeyringSetUp) or failing is no reason for plain bytes: that
// fails, as does the cipher. May wait for the user at the keyring's unlock prompt (for minutes,
// not for ever): never call it on the window's loop.
Result<std::optional<std::string>> protect(std::string_view plain);

// The plain bytes of a form that `protect` sealed for this user; fails when the key is not
// to be had (kLockedForReading at once while the keyring is locked: it never prompts), when the
// keyring does not answer within seconds, or when the bytes were altered or sealed for someone else.
Result<std::string> unprotect(std::string_view sealed);

}  // namespace platform::data_protection
