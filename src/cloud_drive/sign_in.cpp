/*
 * Runs the browser sign-in from start to stored tokens. One run makes a verifier and a state: the
 * state goes to both the listener and the consent page, while the page gets only the verifier's
 * challenge. The verifier itself is sent later with the code, which ties the exchange to this run.
 * Every early failure returns before the exchange.
 */
#include "cloud_drive/sign_in.h"

#include "cloud_drive/callback_listener.h"
#include "cloud_drive/pkce.h"
#include "cloud_drive/token_exchange.h"
#include "cloud_drive/token_store.h"
#include "common/percent_coding.h"
#include "platform/desktop.h"

namespace cloud_drive {
namespace {

// Binds the redirect to this run: a request without it is not the browser coming back.
constexpr std::size_t kStateLength = 32;

}  // namespace

SignInHooks desktop_sign_in_hooks() { return SignInHooks{platform::desktop::open_default}; }

// The same string has to go to the consent page and the token endpoint, which is why google_auth
// builds it once.
std::string redirect_uri_for(int port) { return "http://localhost:" + std::to_string(port) + "/callback"; }

// Only the redirect address is percent-encoded here. The challenge and state come from alphabets
// that need no encoding; the client id and scope are inserted as they stand.
std::string consent_url(const CloudConfig& config, const GoogleClientCredentials& credentials,
                        std::string_view redirect_uri, std::string_view challenge, std::string_view state) {
  return config.auth_endpoint + "?client_id=" + credentials.client_id +
         "&redirect_uri=" + common::percent_encode(redirect_uri) + "&response_type=code&scope=" + config.scope +
         "&access_type=offline&prompt=consent&code_challenge=" + std::string(challenge) +
         "&code_challenge_method=S256&state=" + std::string(state);
}

Result<GoogleTokens> google_auth(const CloudConfig& config, const SignInHooks& hooks) {
  // Checked first, so missing credentials fail before a port is taken or a browser opened.
  auto credentials = require_credentials(config);
  if (!credentials) return fail(credentials.error());
  const std::string redirect_uri = redirect_uri_for(config.callback_port);
  auto pkce = generate_pkce_pair();
  if (!pkce) return fail(pkce.error().within("Cannot make the sign-in's proof key: "));
  auto state = pkce_random_string(kStateLength);
  if (!state) return fail(state.error().within("Cannot make the sign-in's proof key: "));

  // Listening before the browser opens: a taken port fails before any consent page shows.
  auto listener = CallbackListener::open(config.callback_port, *state);
  if (!listener) return fail(listener.error().within("Cannot start callback server: "));
  if (auto opened = hooks.open_browser(consent_url(config, *credentials, redirect_uri, pkce->challenge, *state));
      !opened) {
    return fail(opened.error().within("Cannot open browser: "));
  }
  // Blocks for at most the hook's wait. The detail's meaning follows the kind: an error text for
  // Failed, the authorization code for Code.
  Callback callback = (*listener)->wait(hooks.callback_wait);
  switch (callback.kind) {
    case Callback::Kind::TimedOut: return fail("No request received");
    case Callback::Kind::Failed: return fail("Timeout waiting for auth callback: " + callback.detail);
    case Callback::Kind::NoCode: return fail(kNoAuthorizationCode);
    case Callback::Kind::Code: break;
  }

  // The browser's page waits for this: it says success only once the tokens are stored.
  auto tokens = exchange_at_token_endpoint(
      config,
      {{"code", callback.detail},
       {"client_id", credentials->client_id},
       {"client_secret", credentials->client_secret},
       {"code_verifier", pkce->verifier},
       {"redirect_uri", redirect_uri},
       {"grant_type", "authorization_code"}},
      {"Token exchange request failed: ", "Cannot parse token response: ", "OAuth error: ", "No access_token"});
  if (tokens) {
    // A failed save replaces the tokens with its error, so the page and the caller both see a
    // failure although the provider granted access.
    if (auto saved = save_google_tokens(*tokens); !saved) tokens = fail(saved.error());
  }
  (*listener)->tell_outcome(tokens ? std::nullopt : std::optional<std::string>(tokens.error().text));
  return tokens;
}

}  // namespace cloud_drive
