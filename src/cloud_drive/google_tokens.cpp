#include "cloud_drive/google_tokens.h"

namespace cloud_drive {

void to_json(Json& json, const GoogleTokens& tokens) {
  json = Json::object();
  json["access_token"] = tokens.access_token;
  json["refresh_token"] = tokens.refresh_token ? Json(*tokens.refresh_token) : Json(nullptr);
  json["expires_in"] = tokens.expires_in ? Json(*tokens.expires_in) : Json(nullptr);
}

// The JSON library's writer escapes exactly the characters the token file's form asks for
// (quotation mark, backslash, the short escapes, \u00xx below U+0020) and writes the rest as UTF-8.
std::string write_google_tokens_pretty(const GoogleTokens& tokens) {
  return Json(tokens).dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string write_google_tokens(const GoogleTokens& tokens) { return common::to_compact_json(Json(tokens)); }

Json google_tokens_to_json(GoogleTokens tokens) { return Json(std::move(tokens)); }

}  // namespace cloud_drive
