// Renewing the access token with a refresh token.
#pragma once

#include <string>

#include "cloud_drive/cloud_config.h"
#include "cloud_drive/google_tokens.h"

namespace cloud_drive {

// Trades `refresh_token` for new tokens, stores them and answers them. The answer always
// carries a refresh token: the provider's new one, else `refresh_token` itself. A disconnect or
// a sign-in while the provider answers wins: nothing is stored and the renewal fails.
Result<GoogleTokens> google_refresh_token(const CloudConfig& config, const std::string& refresh_token);

}  // namespace cloud_drive
