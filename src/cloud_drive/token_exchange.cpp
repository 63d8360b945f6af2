/*
 * Posts a form to the token endpoint and turns the JSON reply into tokens or a failure worded by
 * the caller. The checks run in a fixed order: transport, JSON syntax, the provider's error, then
 * the access token. Optional members of the wrong type are ignored rather than refused.
 */
#include "cloud_drive/token_exchange.h"

namespace cloud_drive {

Result<GoogleTokens> exchange_at_token_endpoint(const CloudConfig& config, const platform::http::FormFields& fields,
                                                const TokenExchangeTexts& texts) {
  platform::http::Request request = platform::http::form_post(config.token_endpoint, fields);
  request.timeouts = config.timeouts;
  auto response = platform::http::fetch(request);
  if (!response) {
    const auto& failure = response.error();
    return fail(
        std::string(failure.at == platform::http::FailedAt::Request ? texts.request_failed : texts.cannot_parse) +
        failure.text);
  }
  auto parsed = common::parse_json(response->body, common::max_record_depth, std::nullopt);
  if (!parsed) return fail(parsed.error().within(std::string(texts.cannot_parse)));
  const Json& reply = *parsed;

  // A reply that is not an object has no members, so it ends as a missing access token. The
  // pointers refer into the parsed reply.
  const auto member = [&](const char* name) -> const Json* {
    if (!reply.is_object()) return nullptr;
    const auto found = reply.find(name);
    return found == reply.end() ? nullptr : &*found;
  };
  // Presence alone decides: even a null error fails, and an access token beside it is not used.
  if (const Json* error = member("error")) {
    const Json* description = member("error_description");
    // A JSON value equals this text only if it is a string, so other types fall to the general
    // kind.
    const FailureKind kind = *error == "invalid_grant" ? texts.refused_grant : FailureKind::Failed;
    return fail(kind, std::string(texts.provider_error) + common::to_compact_json(*error) + " - " +
                          (description != nullptr && description->is_string() ? description->get<std::string>() : ""));
  }
  const Json* access = member("access_token");
  if (access == nullptr || !access->is_string()) return fail(std::string(texts.no_access_token));
  GoogleTokens tokens{access->get<std::string>(), std::nullopt, std::nullopt};
  if (const Json* refresh = member("refresh_token"); refresh != nullptr && refresh->is_string()) {
    tokens.refresh_token = refresh->get<std::string>();
  }
  // Only a whole number written without sign, fraction or exponent counts as a lifetime.
  if (const Json* expires = member("expires_in"); expires != nullptr && expires->is_number_unsigned()) {
    tokens.expires_in = expires->get<std::uint64_t>();
  }
  return tokens;
}

}  // namespace cloud_drive
