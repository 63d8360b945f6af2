// The one stored sign-in: "google_tokens.json" in the per-user data folder, protected at rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cloud_drive/google_tokens.h"
#include "common/result.h"

namespace cloud_drive {

// The token file's path; fails with "Cannot find config directory". Creates nothing.
Result<std::string> google_tokens_path();

// Replaces the stored record whole: a reader, a crash or an overlapping save meets the old
// record or a new one, never a mix. The content is sealed for the current user where the desktop
// has a key store, else written plain into a folder only the user may enter. Starts a new
// generation of the record (a sign-in's record replaces what any renewal began from).
Result<void> save_google_tokens(const GoogleTokens& tokens);

// The record's generation now: each save_google_tokens and each google_disconnect starts a new one.
std::uint64_t token_generation();

inline constexpr const char* kRenewalOutdated =
    "Cannot save tokens: the drive was disconnected or signed in anew while the token was renewed";

// Saves like save_google_tokens, but only while the generation is still `renewed_from`: a
// renewal that ends after a disconnect or a new sign-in fails as RenewalOutdated (with the text
// kRenewalOutdated) and leaves the store as they left it.
Result<void> save_renewed_google_tokens(const GoogleTokens& tokens, std::uint64_t renewed_from);

// The stored record, or none when there is no token file. Plain JSON content is read too, and
// sealed at once where the desktop has a key store (refused with the reason when that fails).
Result<std::optional<GoogleTokens>> google_get_tokens();

// Deletes the token file, if there is one; the folder and everything else in it stay. No renewal
// still running brings it back.
Result<void> google_disconnect();

}  // namespace cloud_drive
