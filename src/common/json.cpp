/*
 * Turns JSON text into Json values and back. Reading is a recursive descent: the next character
 * decides what kind of value stands there, the lexer takes the strings, numbers and literals, and
 * nested items call the same function again. The whole descent shares one lexer position, and the
 * first fault unwinds it through false returns, leaving the message and the enclosing member names
 * in the reader. Writing is the matching recursion, which appends to one string;
 * `append_json_string` comes back to `json_escape_at` for what it cannot copy.
 */
#include "common/json.h"

#include <charconv>
#include <optional>
#include <unordered_map>

#include "common/hex_digits.h"
#include "common/json_lexer.h"

namespace common {

namespace {

// `\uXXXX` of `unit`, spelled into `buffer`.
std::string_view unicode_escape(std::uint16_t unit, char (&buffer)[6]) {
  buffer[0] = '\\';
  buffer[1] = 'u';
  for (int digit = 0; digit < 4; ++digit) buffer[2 + digit] = lower_hex_digits[(unit >> (12 - 4 * digit)) & 0xF];
  return {buffer, 6};
}

template <typename Number>
void append_number(std::string& out, Number number) {
  // The longest 64-bit integers, such as -9223372036854775808, take 20 characters, so the
  // conversion fits and its error code needs no look.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// Takes a stack frame for each level of nesting and sets no limit itself, so the depth must be
// bounded where the value is made.
void append_value(std::string& out, const Json& value, LoneSurrogates form) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key, form);
        out += ':';
        append_value(out, member, form);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append_value(out, item, form);
      }
      out += ']';
      return;
    }
    case Json::value_t::string: append_json_string(out, value.get_ref<const std::string&>(), form); return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    // Signed and unsigned are fetched apart, since 18446744073709551615 has no signed 64-bit form.
    case Json::value_t::number_integer: append_number(out, value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: append_number(out, value.get<std::uint64_t>()); return;
    case Json::value_t::binary:
      // Carried text goes out byte for byte, so it must be a whole JSON value by itself. This test
      // has to come before the fall-through, because the library would write the binary as an
      // object listing its bytes as numbers.
      if (carries_raw_json(value)) {
        out.append(value.get_binary().begin(), value.get_binary().end());
        return;
      }
      [[fallthrough]];
    default: out += value.dump(); return;  // floating point, other binary: the library's own form
  }
}

// Where each name of an object being read stands, so that a repeated name finds its first place
// without a search through every name before it: reading stays linear in the number of names.
class MemberPlaces {
 public:
  // The place of `name` among `members`, or none when it is new (then noted at the end).
  std::optional<std::size_t> find_or_note(const Json::object_t& members, const std::string& name) {
    // A small object is searched directly and leaves `places_` empty, which doubles as the sign
    // that no index exists yet. A caller told that a name is new must append it before asking
    // again, or later places would be wrong.
    if (places_.empty() && members.size() < indexed_from) {
      for (auto member = members.begin(); member != members.end(); ++member) {
        if (member->first == name) return static_cast<std::size_t>(member - members.begin());
      }
      return std::nullopt;
    }
    // The first lookup among 16 or more members indexes the names gathered so far; later ones add
    // theirs singly.
    if (places_.empty()) {
      for (auto member = members.begin(); member != members.end(); ++member) {
        places_.emplace(member->first, static_cast<std::size_t>(member - members.begin()));
      }
    }
    // `members.size()` is where the caller will append a new name: with 16 members, the 17th is
    // noted at place 16. For a known name nothing changes and its first place comes back.
    const auto [found, added] = places_.try_emplace(name, members.size());
    if (added) return std::nullopt;
    return found->second;
  }

 private:
  // Below this many names a search is quicker than an index.
  static constexpr std::size_t indexed_from = 16;
  std::unordered_map<std::string, std::size_t> places_;
};

// A reader of one JSON text into a Json value, by the grammar of RFC 8259.
class Reader {
 public:
  // Serves one text once: the lexer's position and the failure fields are not reset.
  Reader(std::string_view text, std::size_t max_depth, std::optional<LoneSurrogates> lone_surrogates)
      : lexer_(text, lone_surrogates), text_size_(text.size()), max_depth_(max_depth) {}

  tl::expected<Json, JsonReadFailure> read() {
    Json value;
    lexer_.skip_space();
    if (!read_value(value, 1)) return tl::unexpected(JsonReadFailure{error_, std::move(members_), string_fault_});
    lexer_.skip_space();
    // Anything but white space after the value is refused, as in `1 2`. That fault lies outside
    // every object, so no member names go with it.
    if (lexer_.at() != text_size_)
      return tl::unexpected(JsonReadFailure{syntax_error(lexer_.at(), "text after the value"), {}, std::nullopt});
    return value;
  }

 private:
  static std::string syntax_error(std::size_t at, std::string_view what) {
    return "syntax error at byte " + std::to_string(at) + ": " + std::string(what);
  }
  // Returns false so that a caller can record the message and fail in one return statement.
  bool failed_at(std::size_t at, std::string_view what) {
    error_ = syntax_error(at, what);
    return false;
  }
  bool failed(std::string_view what) { return failed_at(lexer_.at(), what); }
  bool lexer_failed() { return failed(json_fault_phrase(lexer_.fault())); }

  // On false, `out` may hold a partly read value and the reason is in `error_`.
  bool read_value(Json& out, std::size_t depth) {
    switch (lexer_.peek()) {
      case '{': return read_object(out, depth);
      case '[': return read_array(out, depth);
      case '"': {
        std::string text;
        if (!lexer_.read_string(text)) {
          // Set for string values alone; a fault in a member name is reported without it.
          string_fault_ = json_fault_phrase(lexer_.fault());
          return lexer_failed();
        }
        out = std::move(text);
        return true;
      }
      case 't': return read_literal("true", out, Json(true));
      case 'f': return read_literal("false", out, Json(false));
      case 'n': return read_literal("null", out, Json(nullptr));
      default:
        if (lexer_.peek() == '-' || (lexer_.peek() >= '0' && lexer_.peek() <= '9')) return read_number(out);
        return failed(lexer_.at_end() ? "unexpected end of input" : "expected a value");
    }
  }

  bool read_literal(std::string_view word, Json& out, Json value) {
    if (!lexer_.read_literal(word)) return lexer_failed();
    out = std::move(value);
    return true;
  }

  // Depth is 1 at the outermost array or object: with a limit of 2, `[[1]]` is read and `[[[1]]]`
  // fails at its third bracket. Scalars do not count as a level.
  bool enter(std::size_t depth) {
    if (depth <= max_depth_) return true;
    error_ = "nested deeper than " + std::to_string(max_depth_) + " levels";
    return false;
  }

  // The items of an array or object (the lexer on its opening bracket) up to `close`, each read
  // by `read_item`.
  template <typename ReadItem>
  bool read_items(char close, std::size_t depth, ReadItem&& read_item) {
    if (!enter(depth)) return false;
    lexer_.accept(close == ']' ? '[' : '{');
    lexer_.skip_space();
    // The one place where a bracket may close without an item before it; after a comma the loop
    // insists on an item, so `[1,]` is refused.
    if (lexer_.accept(close)) return true;
    for (;;) {
      lexer_.skip_space();
      if (!read_item()) return false;
      lexer_.skip_space();
      if (lexer_.accept(close)) return true;
      if (!lexer_.accept(',')) return failed(close == ']' ? "expected ',' or ']'" : "expected ',' or '}'");
    }
  }

  bool read_array(Json& out, std::size_t depth) {
    out = Json::array();
    return read_items(']', depth, [&] {
      Json item;
      if (!read_value(item, depth + 1)) return false;
      out.push_back(std::move(item));
      return true;
    });
  }

  bool read_object(Json& out, std::size_t depth) {
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    MemberPlaces places;
    return read_items('}', depth, [&] {
      if (lexer_.peek() != '"') return failed("expected a member name");
      std::string name;
      if (!lexer_.read_string(name)) return lexer_failed();
      lexer_.skip_space();
      if (!lexer_.accept(':')) return failed("expected ':'");
      lexer_.skip_space();
      // The names a fault lies within stay on `members_` when reading fails.
      members_.push_back(std::move(name));
      Json member;
      if (!read_value(member, depth + 1)) return false;
      // Reached only when the value was read, so a fault at x in `{"a":{"b":x}}` leaves a and b on
      // `members_`, outermost first.
      name = std::move(members_.back());
      members_.pop_back();
      // A repeated name keeps its first place and its last value.
      if (const auto place = places.find_or_note(members, name)) {
        // The base container goes by place and appends without looking, where the ordered map's
        // own keyed functions would search all earlier names again. `{"a":1,"b":2,"a":3}` ends as
        // a 3, then b 2.
        members.Container::operator[](*place).second = std::move(member);
      } else {
        members.Container::emplace_back(std::move(name), std::move(member));
      }
      return true;
    });
  }

  bool read_number(Json& out) {
    // Kept because the lexer stands past the literal by the time its range is checked, and the
    // message is to name its first byte.
    const std::size_t start = lexer_.at();
    JsonNumber number;
    if (!lexer_.read_number(number)) return lexer_failed();
    const char* first = number.literal.data();
    const char* last = first + number.literal.size();
    if (number.integral) {
      // Integers beyond 64 bits are read as floating point, as the library reads them.
      std::int64_t signed_number = 0;
      std::uint64_t unsigned_number = 0;
      // A negative integer is stored signed and any other unsigned. Out of range, the conversion
      // reports an error and the literal goes on to the double below, as 18446744073709551616
      // does.
      if (number.negative && std::from_chars(first, last, signed_number).ec == std::errc()) {
        out = signed_number;
        return true;
      }
      if (!number.negative && std::from_chars(first, last, unsigned_number).ec == std::errc()) {
        out = unsigned_number;
        return true;
      }
    }
    double value = 0;
    // A literal such as 1e400 has no finite double and is refused rather than read as infinity.
    if (std::from_chars(first, last, value).ec != std::errc()) return failed_at(start, "number out of range");
    out = value;
    return true;
  }

  JsonLexer lexer_;
  std::size_t text_size_;
  std::size_t max_depth_;
  std::string error_;
  std::vector<std::string> members_;
  std::optional<std::string_view> string_fault_;
};

}  // namespace

// `at` must be a place where a plain copy will not do, as valid UTF-8 is not recognized here. The
// spelling may lie in `buffer`, so it must be copied out before the next call.
JsonEscape json_escape_at(std::string_view text, std::size_t at, char (&buffer)[6], LoneSurrogates form) {
  const auto byte = static_cast<unsigned char>(text[at]);
  // The two tables run in parallel: a character's index in one is its escape letter's index in the
  // other.
  if (const std::size_t letter = json_escaped_characters.find(static_cast<char>(byte));
      letter != std::string_view::npos) {
    buffer[0] = '\\';
    buffer[1] = json_escape_letters[letter];
    return {{buffer, 2}, 1};
  }
  if (byte < 0x80) return {unicode_escape(byte, buffer), 1};
  if (form == LoneSurrogates::bytes) return {unicode_escape(static_cast<std::uint16_t>(0xDC00 + byte), buffer), 1};
  // One unit is held as three bytes inside, so its single escape stands for all three.
  if (auto unit = surrogate_at(text, at)) return {unicode_escape(*unit, buffer), 3};
  // The length must not be zero, or the loop in `append_json_string` would stand still.
  return {"\xEF\xBF\xBD", ill_formed_length(text, at)};
}

std::string to_compact_json(const Json& value, LoneSurrogates form) {
  std::string out;
  append_value(out, value, form);
  return out;
}

tl::expected<Json, JsonReadFailure> read_json(std::string_view text, std::size_t max_depth,
                                              std::optional<LoneSurrogates> lone_surrogates) {
  return Reader(text, max_depth, lone_surrogates).read();
}

Result<Json> parse_json(std::string_view text, std::size_t max_depth, std::optional<LoneSurrogates> lone_surrogates) {
  auto value = read_json(text, max_depth, lone_surrogates);
  if (!value) return fail(std::move(value.error().text));
  return std::move(*value);
}

}  // namespace common
