// The cloud configuration from the program's settings, with the provider's real hosts as defaults.
#include <charconv>

#include "cloud_drive/cloud_config.h"
#include "host/app_settings.h"
#include "platform/network_address.h"

namespace cloud_drive {
namespace {

// One row of the table that load_cloud_config walks: the setting to read, the value used when it
// is not set, and the member that receives the result.
struct AddressSetting {
  const char* key;
  const char* default_value;
  const char* path;  // appended to the setting's value
  std::string CloudConfig::*field;
};

constexpr int kDefaultCallbackPort = 9876;

// The first two settings hold a whole address, so nothing is appended. The last two hold only a
// base, which gets its path here.
const AddressSetting kAddresses[] = {
    {"google_auth_endpoint", "https://accounts.google.com/o/oauth2/v2/auth", "", &CloudConfig::auth_endpoint},
    {"google_token_endpoint", "https://oauth2.googleapis.com/token", "", &CloudConfig::token_endpoint},
    {"google_api_base", "https://www.googleapis.com", "/drive/v3/files", &CloudConfig::files_endpoint},
    {"google_scope_base", "https://www.googleapis.com", "/auth/drive.readonly", &CloudConfig::scope},
};

Result<int> port_from(const std::optional<std::string>& text) {
  if (!text) return kDefaultCallbackPort;
  int port = 0;
  // from_chars skips no spaces and stops at the first character that is not part of the number, so
  // the end must be compared too: "9876x" stops after four characters and is refused. "70000"
  // parses but fails the range, and an empty text is an error.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
  if (error != std::errc() || end != text->data() + text->size() || port < 1 || port > 65535) {
    return fail("Setting google_callback_port: \"" + *text + "\" is not a port number");
  }
  return port;
}

}  // namespace

Result<CloudConfig> load_cloud_config() {
  CloudConfig config;
  for (const AddressSetting& setting : kAddresses) {
    auto value = host::settings::read(setting.key);
    if (!value) return fail(value.error());
    // Two layers: a failed read has returned above, while a setting that is merely absent takes
    // the default. The default goes through the same address check.
    const std::string address = value->value_or(setting.default_value);
    // The access token goes to these addresses: never in the clear beyond this computer.
    if (auto allowed = platform::network::check_secure_address(address); !allowed) {
      return fail(allowed.error().within("Setting " + std::string(setting.key) + ": "));
    }
    config.*setting.field = address + setting.path;
  }
  auto port = host::settings::read("google_callback_port");
  if (!port) return fail(port.error());
  auto checked_port = port_from(*port);
  if (!checked_port) return fail(checked_port.error());
  config.callback_port = *checked_port;

  auto client_id = host::settings::read("google_client_id");
  if (!client_id) return fail(client_id.error());
  auto client_secret = host::settings::read("google_client_secret");
  if (!client_secret) return fail(client_secret.error());
  // A missing or malformed registration does not fail the load. Listing and downloading need only
  // an access token, so they still work, and the text waits for require_credentials.
  if (auto credentials = check_credentials(*client_id, *client_secret)) {
    config.credentials = std::move(*credentials);
  } else {
    config.credentials_problem = std::move(credentials.error().text);
  }
  return config;
}

}  // namespace cloud_drive
