// One request to the token endpoint and the reading of its reply, as the sign-in and the
// refresh both make it; only their texts differ.
#pragma once

#include <string_view>

#include "cloud_drive/cloud_config.h"
#include "cloud_drive/google_tokens.h"

namespace cloud_drive {

struct TokenExchangeTexts {
  std::string_view request_failed;  // "... request failed: "
  std::string_view cannot_parse;    // "Cannot parse ... response: "
  std::string_view provider_error;  // "... error: ", then the error member as JSON, " - ", its description
  std::string_view no_access_token;
  // The kind of the provider's "invalid_grant": the grant itself was refused (RFC 6749 5.2).
  FailureKind refused_grant = FailureKind::Failed;
};

// POSTs `fields` to the token endpoint and reads the record from the reply, whatever its
// status: an "error" member fails, an "access_token" string is required, a "refresh_token"
// string and an unsigned integer "expires_in" are taken when present.
Result<GoogleTokens> exchange_at_token_endpoint(const CloudConfig& config, const platform::http::FormFields& fields,
                                                const TokenExchangeTexts& texts);

}  // namespace cloud_drive
