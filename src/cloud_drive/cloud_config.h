// Where the cloud drive's requests go and with which client registration: settings, never
// program text, so that tests point them at servers on this computer.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/http_client.h"

namespace cloud_drive {

struct GoogleClientCredentials {
  std::string client_id;
  std::string client_secret;
};

struct CloudConfig {
  // None when the settings hold no usable registration; `credentials_problem` says why.
  std::optional<GoogleClientCredentials> credentials;
  std::string credentials_problem;
  std::string auth_endpoint;   // the consent page, ".../o/oauth2/v2/auth"
  std::string token_endpoint;  // ".../token"
  std::string files_endpoint;  // ".../drive/v3/files"
  std::string scope;           // ".../auth/drive.readonly"
  int callback_port = 9876;
  platform::http::Timeouts timeouts;
};

// The registration, or the text that says what is missing or malformed in the settings.
Result<GoogleClientCredentials> require_credentials(const CloudConfig& config);

// Checks the form of a registration: a client id of 12 digits, a hyphen, 32 lower-case letters
// and digits and the provider's client-host suffix; a secret of the provider's six-letter prefix,
// a hyphen and 28 more characters. Fails with a text naming the setting.
Result<GoogleClientCredentials> check_credentials(const std::optional<std::string>& client_id,
                                                  const std::optional<std::string>& client_secret);

// The failure of a request whose access token the provider refused (a 401): the page renews
// the token and asks again.
inline Failure token_refused() { return {FailureKind::Unauthorized, "The drive refused the access token"}; }

// The configuration from the program's settings; fails when an address setting is neither
// https nor http to this computer.
Result<CloudConfig> load_cloud_config();

}  // namespace cloud_drive
