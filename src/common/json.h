// The JSON value type of the whole program: keys keep the order they were written in,
// which is the order records declare their fields in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// JSON text that a dedicated writer made (a listing too large to build as values first), to
// be answered as it is. Its bytes sit in the container a Json value carries, so that handing
// them on copies nothing.
struct RawJson {
  using Bytes = Json::binary_t::container_type;
  Bytes bytes;

  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// Marks the binary value that carries a RawJson through paths typed on Json.
inline constexpr std::uint64_t raw_json_subtype = 0x4A534F4E;

// A Json value carrying `raw`; only `to_compact_json` of that whole value reads the text back.
inline void to_json(Json& out, RawJson&& raw) { out = Json::binary(std::move(raw.bytes), raw_json_subtype); }

// True when `value` carries a RawJson.
inline bool carries_raw_json(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == raw_json_subtype;
}

// Compact text of `value`; invalid UTF-8 in strings becomes U+FFFD instead of throwing. A
// carried RawJson gives its text.
inline std::string to_compact_json(const Json& value) {
  if (carries_raw_json(value)) return std::string(value.get_binary().begin(), value.get_binary().end());
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
