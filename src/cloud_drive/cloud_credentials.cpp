/*
 * Checks the shape of a client id and secret without asking the provider whether they exist.
 * check_credentials tests the id before the secret and reports the first problem it meets.
 * load_cloud_config keeps that text in the configuration, and require_credentials hands it out
 * when a caller needs the registration.
 */
#include <algorithm>

#include "cloud_drive/cloud_config.h"
#include "common/ascii_case.h"

namespace cloud_drive {
namespace {

constexpr std::string_view kClientHostSuffix = ".apps.googleusercontent.com";
constexpr std::string_view kSecretPrefix = "GOCSPX-";
constexpr std::string_view kNotSetUp = "Google Drive sign-in is not set up: ";

bool is_lower_alnum(char c) { return common::is_ascii_digit(c) || (c >= 'a' && c <= 'z'); }
bool is_secret_char(char c) { return common::is_ascii_alnum(c) || c == '-' || c == '_'; }

// True for an empty text, so the callers fix the length first.
bool every(std::string_view text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

bool well_formed_client_id(std::string_view id) {
  // The length comes first because the later tests index by position. With the 27-character suffix
  // an id has 72 characters: digits at 0 to 11, the hyphen at 12, letters and digits at 13 to 44,
  // the suffix from 45.
  return id.size() == 12 + 1 + 32 + kClientHostSuffix.size() && id.ends_with(kClientHostSuffix) &&
         every(id.substr(0, 12), common::is_ascii_digit) && id[12] == '-' && every(id.substr(13, 32), is_lower_alnum);
}

bool well_formed_secret(std::string_view secret) {
  // The prefix has 7 characters, so a secret has exactly 35.
  return secret.size() == kSecretPrefix.size() + 28 && secret.starts_with(kSecretPrefix) &&
         every(secret.substr(kSecretPrefix.size()), is_secret_char);
}

}  // namespace

Result<GoogleClientCredentials> check_credentials(const std::optional<std::string>& client_id,
                                                  const std::optional<std::string>& client_secret) {
  // An empty setting counts as missing, so it gets this message and not the one about the form.
  if (!client_id || client_id->empty()) return fail(std::string(kNotSetUp) + "the setting google_client_id is missing");
  if (!well_formed_client_id(*client_id)) {
    return fail(std::string(kNotSetUp) +
                "the setting google_client_id is not a client id of the form "
                "<12 digits>-<32 lower-case letters and digits>" +
                std::string(kClientHostSuffix));
  }
  if (!client_secret || client_secret->empty())
    return fail(std::string(kNotSetUp) + "the setting google_client_secret is missing");
  if (!well_formed_secret(*client_secret)) {
    return fail(std::string(kNotSetUp) + "the setting google_client_secret is not a client secret of the form " +
                std::string(kSecretPrefix) + "<28 letters and digits>");
  }
  return GoogleClientCredentials{*client_id, *client_secret};
}

Result<GoogleClientCredentials> require_credentials(const CloudConfig& config) {
  if (!config.credentials) return fail(config.credentials_problem);
  return *config.credentials;
}

}  // namespace cloud_drive
