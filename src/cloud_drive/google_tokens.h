// The cloud drive's OAuth tokens as one record, and its JSON forms: the pretty text of the token
// file, the compact reply, and the strict reader of token-file text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace cloud_drive {

struct GoogleTokens {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;

  bool operator==(const GoogleTokens&) const = default;
};

// The three members in order, an absent value as null.
void to_json(Json& json, const GoogleTokens& tokens);

// The token file's text: five lines, two-space indentation, no line break at the end.
std::string write_google_tokens_pretty(const GoogleTokens& tokens);

// The compact one-line form of the command replies.
std::string write_google_tokens(const GoogleTokens& tokens);

// The record as a command's reply value.
Json google_tokens_to_json(GoogleTokens tokens);

// Reads a record from the whole of `text` (an object, or an array of the three members in
// order); only whitespace may follow it. Fails with the reader's message, ending in the line and
// column where it stopped. A pure function of `text`.
Result<GoogleTokens> read_google_tokens_json(std::string_view text);

}  // namespace cloud_drive
