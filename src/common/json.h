// The JSON value type of the whole program, and its one reader (on common/json_lexer.h) and
// writer: keys keep the order they were written in, which is the order records declare their
// fields in.
//
// A file's name is not always valid UTF-8 (bytes on POSIX, UTF-16 units on Windows). Inside it
// is kept as the system gives it; in JSON text the parts that are not UTF-8 travel as lone
// surrogates, which the page's JSON.parse and JSON.stringify keep, so that a path read back
// names the same file it was listed as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "common/utf8.h"

// Like Result and fail, part of the vocabulary every folder speaks, so it stands at the root.
using Json = nlohmann::ordered_json;

namespace common {

// What a lone surrogate in JSON text stands for.
enum class LoneSurrogates {
  // U+DC80..U+DCFF: one byte 0x80..0xFF that is not part of valid UTF-8 (POSIX names are bytes).
  // Other lone surrogates are refused.
  bytes,
  // Any: that unit of a UTF-16 name, kept inside in its generalized three-byte form (Windows).
  // Other bytes that are not valid UTF-8 are written as U+FFFD.
  utf16_units,
};

#if defined(_WIN32)
inline constexpr LoneSurrogates native_lone_surrogates = LoneSurrogates::utf16_units;
#else
inline constexpr LoneSurrogates native_lone_surrogates = LoneSurrogates::bytes;
#endif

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

// A Json value carrying `raw`, whose text `to_compact_json` writes wherever the value stands.
inline void to_json(Json& out, RawJson&& raw) { out = Json::binary(std::move(raw.bytes), raw_json_subtype); }

// True when `value` carries a RawJson.
inline bool carries_raw_json(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == raw_json_subtype;
}

// Compact text of `value`, never throwing: what is not valid UTF-8 in strings as `form` says.
// A carried RawJson gives its text, at the top or nested.
std::string to_compact_json(const Json& value, LoneSurrogates form = native_lone_surrogates);

// How deep arrays and objects may nest in the files and the servers' answers the program reads:
// far deeper than any of their records, and shallow enough that no reading or copying of a
// value exhausts a thread's stack.
inline constexpr std::size_t max_record_depth = 64;

// The value of JSON `text`, whose lone surrogates `lone_surrogates` reads (none: text that never
// carries a file's name, where every one is refused); fails with the reason when the text is
// not JSON, not UTF-8, spells as lone surrogates bytes that are valid UTF-8 (a name has one
// spelling), or nests arrays and objects deeper than `max_depth` levels. A repeated name in an
// object keeps its first place and its last value. Linear in the text.
Result<Json> parse_json(std::string_view text, std::size_t max_depth,
                        std::optional<LoneSurrogates> lone_surrogates = native_lone_surrogates);

// Why and where `read_json` failed: the text `parse_json` fails with, the names of the object
// members the fault lies within (outermost first), and, when the fault is in the text of a
// string value, its phrase (json_fault_phrase), so that a reader can name the value it refuses.
struct JsonReadFailure {
  std::string text;
  std::vector<std::string> members;
  std::optional<std::string_view> string_fault;
};
tl::expected<Json, JsonReadFailure> read_json(std::string_view text, std::size_t max_depth,
                                              std::optional<LoneSurrogates> lone_surrogates = native_lone_surrogates);

// The escape that stands for the text at `at` of `text` where a plain copy will not do (a quote,
// a backslash, a control character, bytes that are not valid UTF-8), spelled into `buffer`,
// and how many bytes of `text` it stands for.
struct JsonEscape {
  std::string_view spelled;
  std::size_t consumed;
};
JsonEscape json_escape_at(std::string_view text, std::size_t at, char (&buffer)[6], LoneSurrogates form);

// Appends `text` as a JSON string, quotes included, to `out` (a container of bytes).
template <typename Out>
void append_json_string(Out& out, std::string_view text, LoneSurrogates form = native_lone_surrogates) {
  const auto append = [&out](std::string_view piece) { out.insert(out.end(), piece.begin(), piece.end()); };
  out.push_back('"');
  std::size_t unwritten = 0;  // where the bytes not yet copied begin
  char buffer[6];
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      if (const std::size_t length = utf8_sequence_length(text, at); length != 0) {
        at += length;
        continue;
      }
    } else if (byte >= 0x20 && byte != '"' && byte != '\\') {
      ++at;
      continue;
    }
    append(text.substr(unwritten, at - unwritten));
    const JsonEscape escape = json_escape_at(text, at, buffer, form);
    append(escape.spelled);
    at += escape.consumed;
    unwritten = at;
  }
  append(text.substr(unwritten));
  out.push_back('"');
}

}  // namespace common
