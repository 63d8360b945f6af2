#include "common/json.h"

#include <charconv>

#include "common/hex_digits.h"

namespace common {

namespace {

// The one-letter escapes: the letter after the backslash, and the character it stands for.
constexpr std::string_view escape_letters = "\"\\/bfnrt";
constexpr std::string_view escaped_characters = "\"\\/\b\f\n\r\t";

// `\uXXXX` of `unit`, spelled into `buffer`.
std::string_view unicode_escape(std::uint16_t unit, char (&buffer)[6]) {
  buffer[0] = '\\';
  buffer[1] = 'u';
  for (int digit = 0; digit < 4; ++digit) buffer[2 + digit] = lower_hex_digits[(unit >> (12 - 4 * digit)) & 0xF];
  return {buffer, 6};
}

template <typename Number>
void append_number(std::string& out, Number number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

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
    case Json::value_t::number_integer: append_number(out, value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: append_number(out, value.get<std::uint64_t>()); return;
    default: out += value.dump(); return;  // floating point, binary: the library's own form
  }
}

// A reader of one JSON text into a Json value, by the grammar of RFC 8259.
class Reader {
 public:
  Reader(std::string_view text, std::size_t max_depth, LoneSurrogates form)
      : text_(text), max_depth_(max_depth), form_(form) {}

  Result<Json> read() {
    Json value;
    skip_space();
    if (!read_value(value, 1)) return fail(error_);
    skip_space();
    if (at_ != text_.size()) return fail(syntax_error("text after the value"));
    return value;
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[at_]; }
  bool accept(char c) {
    if (at_end() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void skip_space() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }

  std::string syntax_error(std::string_view what) const {
    return "syntax error at byte " + std::to_string(at_) + ": " + std::string(what);
  }
  bool failed(std::string_view what) {
    error_ = syntax_error(what);
    return false;
  }

  bool read_value(Json& out, std::size_t depth) {
    if (at_end()) return failed("unexpected end of input");
    switch (text_[at_]) {
      case '{': return read_object(out, depth);
      case '[': return read_array(out, depth);
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return read_literal("true", out, Json(true));
      case 'f': return read_literal("false", out, Json(false));
      case 'n': return read_literal("null", out, Json(nullptr));
      default:
        if (text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9')) return read_number(out);
        return failed("expected a value");
    }
  }

  bool read_literal(std::string_view word, Json& out, Json value) {
    if (text_.substr(at_, word.size()) != word) return failed("invalid literal");
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  bool enter(std::size_t depth) {
    if (depth <= max_depth_) return true;
    error_ = "nested deeper than " + std::to_string(max_depth_) + " levels";
    return false;
  }

  // The items of an array or object (`at_` on its opening bracket) up to `close`, each read by
  // `read_item`.
  template <typename ReadItem>
  bool read_items(char close, std::size_t depth, ReadItem&& read_item) {
    if (!enter(depth)) return false;
    ++at_;
    skip_space();
    if (accept(close)) return true;
    for (;;) {
      skip_space();
      if (!read_item()) return false;
      skip_space();
      if (accept(close)) return true;
      if (!accept(',')) return failed(close == ']' ? "expected ',' or ']'" : "expected ',' or '}'");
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
    return read_items('}', depth, [&] {
      if (peek() != '"') return failed("expected a member name");
      std::string key;
      if (!read_string(key)) return false;
      skip_space();
      if (!accept(':')) return failed("expected ':'");
      skip_space();
      Json member;
      if (!read_value(member, depth + 1)) return false;
      out[key] = std::move(member);  // a repeated name keeps its last value
      return true;
    });
  }

  bool read_number(Json& out) {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t first = at_;
      while (!at_end() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > first;
    };
    const bool negative = accept('-');
    if (!accept('0') && !digits()) return failed("expected a digit after '-'");
    bool integral = true;
    if (accept('.')) {
      integral = false;
      if (!digits()) return failed("expected a digit after '.'");
    }
    if (accept('e') || accept('E')) {
      integral = false;
      if (!accept('+')) accept('-');
      if (!digits()) return failed("expected a digit in the exponent");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integral) {
      // Integers beyond 64 bits are read as floating point, as the library reads them.
      std::int64_t signed_number = 0;
      std::uint64_t unsigned_number = 0;
      if (negative && std::from_chars(first, last, signed_number).ec == std::errc()) {
        out = signed_number;
        return true;
      }
      if (!negative && std::from_chars(first, last, unsigned_number).ec == std::errc()) {
        out = unsigned_number;
        return true;
      }
    }
    double number = 0;
    if (std::from_chars(first, last, number).ec != std::errc()) {
      at_ = start;
      return failed("number out of range");
    }
    out = number;
    return true;
  }

  bool read_hex_unit(std::uint16_t& unit) {
    unit = 0;
    for (int digit = 0; digit < 4; ++digit, ++at_) {
      const char c = peek();
      const int value = hex_digit_value(c);
      if (value < 0) return failed("expected four hexadecimal digits after \\u");
      unit = static_cast<std::uint16_t>(unit << 4 | value);
    }
    return true;
  }

  // The text of `\uXXXX` (`at_` on the "u"), with the low half of a pair that follows a high one.
  bool read_unicode_escape(std::string& out) {
    ++at_;
    std::uint16_t unit;
    if (!read_hex_unit(unit)) return false;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && text_.substr(at_, 2) == "\\u") {
      const std::size_t second = at_;
      at_ += 2;
      std::uint16_t next;
      if (!read_hex_unit(next)) return false;
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
        return true;
      }
      at_ = second;
    }
    if (!high && !low) {
      append_utf8(out, unit);
    } else if (form_ == LoneSurrogates::utf16_units) {
      append_utf8(out, unit);
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out += static_cast<char>(unit - 0xDC00);
    } else {
      return failed("a lone surrogate that stands for no byte");
    }
    return true;
  }

  bool read_string(std::string& out) {
    ++at_;
    for (;;) {
      if (at_end()) return failed("unexpected end of input in a string");
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) return failed("control character in a string");
      if (byte >= 0x80) {
        const std::size_t length = utf8_sequence_length(text_, at_);
        if (length == 0) return failed("invalid UTF-8 in a string");
        out.append(text_, at_, length);
        at_ += length;
        continue;
      }
      if (byte != '\\') {
        out += static_cast<char>(byte);
        ++at_;
        continue;
      }
      ++at_;
      if (peek() == 'u') {
        if (!read_unicode_escape(out)) return false;
        continue;
      }
      const std::size_t letter = at_end() ? std::string_view::npos : escape_letters.find(text_[at_]);
      if (letter == std::string_view::npos) return failed("invalid escape");
      out += escaped_characters[letter];
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t max_depth_;
  LoneSurrogates form_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

JsonEscape json_escape_at(std::string_view text, std::size_t at, char (&buffer)[6], LoneSurrogates form) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (const std::size_t letter = escaped_characters.find(static_cast<char>(byte)); letter != std::string_view::npos) {
    buffer[0] = '\\';
    buffer[1] = escape_letters[letter];
    return {{buffer, 2}, 1};
  }
  if (byte < 0x80) return {unicode_escape(byte, buffer), 1};
  if (form == LoneSurrogates::bytes) return {unicode_escape(static_cast<std::uint16_t>(0xDC00 + byte), buffer), 1};
  if (auto unit = surrogate_at(text, at)) return {unicode_escape(*unit, buffer), 3};
  return {"\xEF\xBF\xBD", ill_formed_length(text, at)};
}

std::string to_compact_json(const Json& value, LoneSurrogates form) {
  if (carries_raw_json(value)) return std::string(value.get_binary().begin(), value.get_binary().end());
  std::string out;
  append_value(out, value, form);
  return out;
}

Result<Json> parse_json(std::string_view text, std::size_t max_depth, LoneSurrogates form) {
  return Reader(text, max_depth, form).read();
}

}  // namespace common
