/*
 * Renews the tokens through the shared exchange and stores the result only if no other sign-in or
 * disconnect came between. A refused grant is reported as Unauthorized, so callers can tell it
 * from other failures.
 */
#include "cloud_drive/token_refresh.h"

#include "cloud_drive/token_exchange.h"
#include "cloud_drive/token_store.h"

namespace cloud_drive {

Result<GoogleTokens> google_refresh_token(const CloudConfig& config, const std::string& refresh_token) {
  auto credentials = require_credentials(config);
  if (!credentials) return fail(credentials.error());
  // Read before the request, since a later reading would miss a change made while the provider
  // answers.
  const std::uint64_t renewed_from = token_generation();
  auto tokens =
      exchange_at_token_endpoint(config,
                                 {{"client_id", credentials->client_id},
                                  {"client_secret", credentials->client_secret},
                                  {"refresh_token", refresh_token},
                                  {"grant_type", "refresh_token"}},
                                 {"Refresh token request failed: ", "Cannot parse refresh response: ",
                                  "Refresh error: ", "No access_token in refresh", FailureKind::Unauthorized});
  if (!tokens) return tokens;
  // Filled in before saving, because the stored record is replaced whole.
  if (!tokens->refresh_token) tokens->refresh_token = refresh_token;
  if (auto saved = save_renewed_google_tokens(*tokens, renewed_from); !saved) return fail(saved.error());
  return tokens;
}

}  // namespace cloud_drive
