// Signing in: the authorization code grant with PKCE, answered through the loopback listener.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "cloud_drive/cloud_config.h"
#include "cloud_drive/google_tokens.h"

namespace cloud_drive {

struct SignInHooks {
  // Shows the consent page; the desktop's default browser unless a test stands in.
  std::function<Result<void>(const std::string& url)> open_browser;
  std::chrono::milliseconds callback_wait = std::chrono::seconds(120);
};

// The hooks of a real sign-in.
SignInHooks desktop_sign_in_hooks();

// "http://localhost:<port>/callback".
std::string redirect_uri_for(int port);

// The consent page's address for one run.
std::string consent_url(const CloudConfig& config, const GoogleClientCredentials& credentials,
                        std::string_view redirect_uri, std::string_view challenge, std::string_view state);

// Runs one sign-in: checks the registration, listens, opens the consent page, waits for the
// redirect, exchanges its code, stores the tokens and answers them. The browser's page tells
// the outcome: success only once the tokens are stored, or the failure's text.
Result<GoogleTokens> google_auth(const CloudConfig& config, const SignInHooks& hooks);

}  // namespace cloud_drive
