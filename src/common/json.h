// The JSON value type of the whole program: keys keep the order they were written in,
// which is the order records declare their fields in.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// Compact text of `value`; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
inline std::string to_compact_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
