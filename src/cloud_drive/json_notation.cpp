/*
 * Builds the notation by recursion: a scalar is its kind followed by its compact JSON, and a
 * container wraps the notation of its elements, so nested values are labelled too.
 */
#include "cloud_drive/json_notation.h"

namespace cloud_drive {

std::string kind_notation(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("bool ") + (value.get<bool>() ? "true" : "false");
    case Json::value_t::string: return "string " + common::to_compact_json(value);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number " + common::to_compact_json(value);
    case Json::value_t::array: {
      std::string out = "array [";
      // For [1, null] this gives: array [number 1, null].
      for (std::size_t i = 0; i < value.size(); ++i) out += (i == 0 ? "" : ", ") + kind_notation(value[i]);
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "object {";
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        // The name goes through Json to be quoted and escaped.
        out += (first ? "" : ", ") + common::to_compact_json(Json(name)) + ": " + kind_notation(member);
        first = false;
      }
      return out + "}";
    }
    default: return common::to_compact_json(value);
  }
}

// A null pointer means the member is absent; a member holding JSON null gives "error = null".
std::string optional_member_notation(const Json* error) {
  return error == nullptr ? "no error member" : "error = " + kind_notation(*error);
}

}  // namespace cloud_drive
