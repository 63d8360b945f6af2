// The one stored sign-in: "google_tokens.json" in the per-user data folder, protected at rest.
#pragma once

#include <optional>
#include <string>

#include "cloud_drive/google_tokens.h"
#include "common/result.h"

namespace cloud_drive {

// The token file's path; fails with "Cannot find config directory". Creates nothing.
Result<std::string> google_tokens_path();

// Replaces the stored record whole: a reader, a crash or an overlapping save meets the old
// record or a new one, never a mix. The content is sealed for the current user where the desktop
// has a key store, else written plain into a folder only the user may enter.
Result<void> save_google_tokens(const GoogleTokens& tokens);

// The stored record, or none when there is no token file. Plain JSON content is read too.
Result<std::optional<GoogleTokens>> google_get_tokens();

// Deletes the token file, if there is one; the folder and everything else in it stay.
Result<void> google_disconnect();

}  // namespace cloud_drive
