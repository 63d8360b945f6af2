// The strict reader of token-file text. It is written by hand rather than on the JSON library
// because the record's rules are its own: which shapes are accepted, which member may repeat,
// which numbers count as a lifetime, and which message names what.
#include <charconv>

#include "cloud_drive/google_tokens.h"
#include "common/hex_digits.h"
#include "common/utf8.h"

namespace cloud_drive {
namespace {

constexpr std::string_view kRecord = "struct GoogleTokens";
constexpr std::string_view kRecordWithLength = "struct GoogleTokens with 3 elements";
constexpr std::string_view kText = "a string";
constexpr std::string_view kLifetime = "an unsigned 64-bit integer";
// Other members may nest; a bound keeps hostile text from exhausting the stack.
constexpr int kMaxDepth = 128;

// One JSON value as far as the record's rules look at it.
struct Value {
  enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Array, Object } kind = Kind::Null;
  std::string text = {};  // a string's content, a number's or boolean's literal
  std::uint64_t number = 0;

  // How a message names the value: its kind, and its literal where it has one.
  std::string described() const {
    switch (kind) {
      case Kind::Null: return "null";
      case Kind::Boolean: return "boolean `" + text + "`";
      case Kind::Unsigned:
      case Kind::Negative: return "integer `" + text + "`";
      case Kind::Float: return "floating point `" + text + "`";
      case Kind::String: return "string \"" + text + "\"";
      case Kind::Array: return "sequence";
      case Kind::Object: return "map";
    }
    return "value";
  }
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<GoogleTokens> read() {
    skip_whitespace();
    if (at_end()) return error("EOF while parsing a value");
    Result<GoogleTokens> record;
    if (peek() == '{') {
      record = read_object_form();
    } else if (peek() == '[') {
      record = read_array_form();
    } else {
      const std::size_t start = pos_;
      auto value = read_value(0);
      if (!value) return fail(value.error());
      return error_at(start, "invalid type: " + value->described() + ", expected " + std::string(kRecord));
    }
    if (!record) return record;
    skip_whitespace();
    if (!at_end()) return error("trailing characters");
    return record;
  }

 private:
  using Failed = tl::unexpected<Failure>;

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_whitespace() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  Failed error(std::string_view message) const { return error_at(pos_, message); }
  // The message with the line and column (both counted from 1) of the byte at `at`.
  Failed error_at(std::size_t at, std::string_view message) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return fail(std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start + 1));
  }

  // The record's members, each read by its own rule.
  enum class Member { AccessToken, RefreshToken, ExpiresIn };

  Result<void> read_member(Member member, GoogleTokens& record) {
    const std::size_t start = pos_;
    auto value = read_value(0);
    if (!value) return fail(value.error());
    const auto wrong = [&](std::string_view expected) {
      return error_at(start, "invalid type: " + value->described() + ", expected " + std::string(expected));
    };
    switch (member) {
      case Member::AccessToken:
        if (value->kind != Value::Kind::String) return wrong(kText);
        record.access_token = std::move(value->text);
        return {};
      case Member::RefreshToken:
        if (value->kind == Value::Kind::Null) return {};
        if (value->kind != Value::Kind::String) return wrong(kText);
        record.refresh_token = std::move(value->text);
        return {};
      case Member::ExpiresIn:
        if (value->kind == Value::Kind::Null) return {};
        if (value->kind == Value::Kind::Negative) {
          return error_at(start, "invalid value: " + value->described() + ", expected " + std::string(kLifetime));
        }
        if (value->kind != Value::Kind::Unsigned) return wrong(kLifetime);
        record.expires_in = value->number;
        return {};
    }
    return {};
  }

  Result<GoogleTokens> read_object_form() {
    ++pos_;  // '{'
    GoogleTokens record;
    bool seen[3] = {false, false, false};
    skip_whitespace();
    if (!at_end() && peek() == '}') {
      ++pos_;
    } else {
      while (true) {
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != '"') return error("key must be a string");
        const std::size_t key_start = pos_;
        auto name = read_string();
        if (!name) return fail(name.error());
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != ':') return error("expected `:`");
        ++pos_;
        skip_whitespace();

        std::optional<Member> member;
        if (*name == "access_token") member = Member::AccessToken;
        if (*name == "refresh_token") member = Member::RefreshToken;
        if (*name == "expires_in") member = Member::ExpiresIn;
        if (member) {
          bool& already = seen[static_cast<int>(*member)];
          if (already) return error_at(key_start, "duplicate field `" + *name + "`");
          already = true;
          if (auto read = read_member(*member, record); !read) return fail(read.error());
        } else if (auto skipped = read_value(0); !skipped) {
          return fail(skipped.error());
        }

        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() == '}') {
          ++pos_;
          break;
        }
        if (peek() != ',') return error("expected `,` or `}`");
        ++pos_;
        skip_whitespace();
        if (!at_end() && peek() == '}') return error("trailing comma");
      }
    }
    if (!seen[static_cast<int>(Member::AccessToken)]) return error("missing field `access_token`");
    return record;
  }

  Result<GoogleTokens> read_array_form() {
    ++pos_;  // '['
    GoogleTokens record;
    const auto too_short = [&](int count) {
      return error("invalid length " + std::to_string(count) + ", expected " + std::string(kRecordWithLength));
    };
    skip_whitespace();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return too_short(0);
    }
    const Member order[] = {Member::AccessToken, Member::RefreshToken, Member::ExpiresIn};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        skip_whitespace();
        if (at_end()) return error("EOF while parsing a list");
        if (peek() == ']') {
          ++pos_;
          return too_short(i);
        }
        if (peek() != ',') return error("expected `,` or `]`");
        ++pos_;
        skip_whitespace();
        if (!at_end() && peek() == ']') return error("trailing comma");
      }
      skip_whitespace();
      if (auto read = read_member(order[i], record); !read) return fail(read.error());
    }
    skip_whitespace();
    if (at_end()) return error("EOF while parsing a list");
    if (peek() == ']') {
      ++pos_;
      return record;
    }
    if (peek() != ',') return error("expected `,` or `]`");
    ++pos_;
    skip_whitespace();
    if (!at_end() && peek() == ']') return error("trailing comma");
    return error("trailing characters");
  }

  // Any JSON value; arrays and objects are checked and passed over.
  Result<Value> read_value(int depth) {
    if (depth > kMaxDepth) return error("recursion limit exceeded");
    skip_whitespace();
    if (at_end()) return error("EOF while parsing a value");
    const char c = peek();
    if (c == '"') {
      auto text = read_string();
      if (!text) return fail(text.error());
      return Value{Value::Kind::String, std::move(*text)};
    }
    if (c == '-' || (c >= '0' && c <= '9')) return read_number();
    if (c == '[') return read_container(depth, ']', Value::Kind::Array);
    if (c == '{') return read_container(depth, '}', Value::Kind::Object);
    for (const auto& [word, kind] : {std::pair{std::string_view("null"), Value::Kind::Null},
                                     std::pair{std::string_view("true"), Value::Kind::Boolean},
                                     std::pair{std::string_view("false"), Value::Kind::Boolean}}) {
      if (c != word[0]) continue;
      for (std::size_t i = 0; i < word.size(); ++i, ++pos_) {
        if (at_end()) return error("EOF while parsing a value");
        if (peek() != word[i]) return error("expected ident");
      }
      return Value{kind, std::string(word)};
    }
    return error("expected value");
  }

  Result<Value> read_container(int depth, char close, Value::Kind kind) {
    const std::string_view what = kind == Value::Kind::Array ? "a list" : "an object";
    const std::string_view expected = kind == Value::Kind::Array ? "expected `,` or `]`" : "expected `,` or `}`";
    ++pos_;
    skip_whitespace();
    if (!at_end() && peek() == close) {
      ++pos_;
      return Value{kind};
    }
    while (true) {
      skip_whitespace();
      if (at_end()) return error("EOF while parsing " + std::string(what));
      if (kind == Value::Kind::Object) {
        if (peek() != '"') return error("key must be a string");
        if (auto name = read_string(); !name) return fail(name.error());
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != ':') return error("expected `:`");
        ++pos_;
      }
      if (auto element = read_value(depth + 1); !element) return fail(element.error());
      skip_whitespace();
      if (at_end()) return error("EOF while parsing " + std::string(what));
      if (peek() == close) {
        ++pos_;
        return Value{kind};
      }
      if (peek() != ',') return error(expected);
      ++pos_;
      skip_whitespace();
      if (!at_end() && peek() == close) return error("trailing comma");
    }
  }

  // RFC 8259 numbers. Only an integer without sign, fraction or exponent that fits 64 bits is
  // unsigned; a negative integer stays one (minus zero excepted); everything else is a float.
  Result<Value> read_number() {
    const std::size_t start = pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
      return pos_ - from;
    };
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (at_end()) return error("EOF while parsing a value");
    if (peek() == '0') {
      ++pos_;
    } else if (digits() == 0) {
      return error("invalid number");
    }
    const std::size_t integer_end = pos_;
    bool is_float = false;
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (digits() == 0) return at_end() ? error("EOF while parsing a value") : error("invalid number");
      is_float = true;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (digits() == 0) return at_end() ? error("EOF while parsing a value") : error("invalid number");
      is_float = true;
    }
    Value value{Value::Kind::Float, std::string(text_.substr(start, pos_ - start))};
    if (is_float) return value;
    const std::string_view magnitude = text_.substr(negative ? start + 1 : start, integer_end - start - (negative ? 1 : 0));
    if (negative) {
      if (magnitude != "0") value.kind = Value::Kind::Negative;
      return value;
    }
    const auto [end, parsed] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value.number);
    if (parsed == std::errc() && end == magnitude.data() + magnitude.size()) value.kind = Value::Kind::Unsigned;
    return value;
  }

  Result<unsigned> read_hex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (at_end()) return error("EOF while parsing a string");
      const char c = peek();
      const int digit = common::hex_digit_value(c);
      if (digit < 0) return error("invalid escape");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return code;
  }

  // A string at `pos_` (on its opening quotation mark), escapes decoded.
  Result<std::string> read_string() {
    const std::size_t start = pos_;
    ++pos_;
    std::string out;
    while (true) {
      if (at_end()) return error("EOF while parsing a string");
      const char c = peek();
      if (c == '"') {
        ++pos_;
        break;
      }
      if (static_cast<unsigned char>(c) < 0x20) return error("control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      ++pos_;
      if (at_end()) return error("EOF while parsing a string");
      const char escape = peek();
      ++pos_;
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto code = read_hex4();
          if (!code) return fail(code.error());
          if (*code >= 0xDC00 && *code <= 0xDFFF) return error("lone trailing surrogate in hex escape");
          if (*code >= 0xD800 && *code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") return error("lone leading surrogate in hex escape");
            pos_ += 2;
            auto low = read_hex4();
            if (!low) return fail(low.error());
            if (*low < 0xDC00 || *low > 0xDFFF) return error("lone leading surrogate in hex escape");
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          common::append_utf8(out, *code);
          break;
        }
        default:
          --pos_;
          return error("invalid escape");
      }
    }
    if (!common::is_valid_utf8(out)) return error_at(start, "invalid unicode code point");
    return out;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<GoogleTokens> read_google_tokens_json(std::string_view text) { return Reader(text).read(); }

}  // namespace cloud_drive
