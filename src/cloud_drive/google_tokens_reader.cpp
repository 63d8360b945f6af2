// The strict reader of token-file text. It reads the record straight off the program's JSON
// lexer rather than from a Json value because the record's rules are its own: which shapes are
// accepted, which member may repeat, which numbers count as a lifetime, and which message names
// what and where.
#include <charconv>

#include "cloud_drive/google_tokens.h"
#include "common/json_lexer.h"

namespace cloud_drive {
namespace {

// These phrases end the "expected ..." part of type, value and length errors, so callers see them
// word for word.
constexpr std::string_view kRecord = "struct GoogleTokens";
constexpr std::string_view kRecordWithLength = "struct GoogleTokens with 3 elements";
constexpr std::string_view kText = "a string";
constexpr std::string_view kLifetime = "an unsigned 64-bit integer";
// Other members may nest; a bound keeps hostile text from exhausting the stack.
constexpr int kMaxDepth = 128;

// One JSON value as far as the record's rules look at it.
struct Value {
  // Numbers are split by what a lifetime check needs: 3600 is Unsigned, -5 is Negative, and
  // 3600.0, 1e3 or an integer past 64 bits is Float.
  enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Array, Object } kind = Kind::Null;
  std::string text = {};  // a string's content, a number's or boolean's literal
  // Meaningful only while kind is Unsigned; for every other kind it stays 0, so check kind before
  // using it.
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

// A single forward pass over one text, so a Reader serves one read(). The read functions share the
// lexer's position: each container or string function expects it on the opening character and, on
// success, leaves it just past the closing one. The first failure is handed straight up, and
// nothing resumes after it.
class Reader {
 public:
  // Lone surrogates stand for nothing in a token.
  explicit Reader(std::string_view text) : text_(text), lexer_(text, std::nullopt) {}

  // The first character picks the form: a brace reads members by name, a bracket by position.
  // Anything else is still read as a value, so that a malformed one reports its syntax error and a
  // well-formed one its kind. The text "abc", quotes included, gives: invalid type: string "abc",
  // expected struct GoogleTokens.
  Result<GoogleTokens> read() {
    skip_whitespace();
    if (at_end()) return error("EOF while parsing a value");
    Result<GoogleTokens> record;
    if (peek() == '{') {
      record = read_object_form();
    } else if (peek() == '[') {
      record = read_array_form();
    } else {
      // Taken before the value is read, because the lexer then stands past it and the message must
      // point at its first byte.
      const std::size_t start = lexer_.at();
      auto value = read_value(0);
      if (!value) return fail(value.error());
      return error_at(start, "invalid type: " + value->described() + ", expected " + std::string(kRecord));
    }
    // A failed record returns before the trailing check, which would otherwise replace its message
    // with one about leftover text.
    if (!record) return record;
    skip_whitespace();
    if (!at_end()) return error("trailing characters");
    return record;
  }

 private:
  using Failed = tl::unexpected<Failure>;

  bool at_end() const { return lexer_.at_end(); }
  char peek() const { return lexer_.peek(); }
  void skip_whitespace() { lexer_.skip_space(); }
  // Steps over the structural character at the lexer.
  void step() { lexer_.accept(peek()); }

  Failed error(std::string_view message) const { return error_at(lexer_.at(), message); }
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
    return fail(std::string(message) + " at line " + std::to_string(line) + " column " +
                std::to_string(at - line_start + 1));
  }

  // The record's members, each read by its own rule.
  enum class Member { AccessToken, RefreshToken, ExpiresIn };

  // Callers skip white space first, so that the start taken here is the value's own first byte.
  // The value is read in full before its kind is judged, which lets a syntax error inside it win
  // over a type error.
  Result<void> read_member(Member member, GoogleTokens& record) {
    const std::size_t start = lexer_.at();
    auto value = read_value(0);
    if (!value) return fail(value.error());
    const auto wrong = [&](std::string_view expected) {
      return error_at(start, "invalid type: " + value->described() + ", expected " + std::string(expected));
    };
    switch (member) {
      case Member::AccessToken:
        // Null is refused here, unlike for the two optional members. An empty string passes, since
        // only the kind is checked.
        if (value->kind != Value::Kind::String) return wrong(kText);
        record.access_token = std::move(value->text);
        return {};
      case Member::RefreshToken:
        // Null counts as absent and leaves the record's field untouched.
        if (value->kind == Value::Kind::Null) return {};
        if (value->kind != Value::Kind::String) return wrong(kText);
        record.refresh_token = std::move(value->text);
        return {};
      case Member::ExpiresIn:
        if (value->kind == Value::Kind::Null) return {};
        // A negative integer has the right type but the wrong range, so -5 reads "invalid value:
        // integer `-5`" where a string would read "invalid type".
        if (value->kind == Value::Kind::Negative) {
          return error_at(start, "invalid value: " + value->described() + ", expected " + std::string(kLifetime));
        }
        // This also refuses 3600.0, 1e3, -0 and 18446744073709551616, all of which read_number
        // marks as Float.
        if (value->kind != Value::Kind::Unsigned) return wrong(kLifetime);
        record.expires_in = value->number;
        return {};
    }
    return {};
  }

  Result<GoogleTokens> read_object_form() {
    step();  // '{'
    GoogleTokens record;
    // Indexed by the numeric value of Member, so its size has to grow with that enumeration.
    bool seen[3] = {false, false, false};
    skip_whitespace();
    // An empty object skips the loop and then fails below for want of an access token.
    if (!at_end() && peek() == '}') {
      step();
    } else {
      while (true) {
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != '"') return error("key must be a string");
        const std::size_t key_start = lexer_.at();
        auto name = read_string();
        if (!name) return fail(name.error());
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != ':') return error("expected `:`");
        step();
        skip_whitespace();

        std::optional<Member> member;
        if (*name == "access_token") member = Member::AccessToken;
        if (*name == "refresh_token") member = Member::RefreshToken;
        if (*name == "expires_in") member = Member::ExpiresIn;
        if (member) {
          bool& already = seen[static_cast<int>(*member)];
          // Checked before the second value is read, and pointing at the repeated key. A first
          // occurrence that was null counts too. Names outside the three are not tracked and may
          // repeat.
          if (already) return error_at(key_start, "duplicate field `" + *name + "`");
          already = true;
          if (auto read = read_member(*member, record); !read) return fail(read.error());
        } else if (auto skipped = read_value(0); !skipped) {
          return fail(skipped.error());
        }

        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() == '}') {
          step();
          break;
        }
        if (peek() != ',') return error("expected `,` or `}`");
        step();
        skip_whitespace();
        // Caught here because the next round would call the closing brace a bad key. Text that
        // ends after the comma is left to the next round's end-of-text check.
        if (!at_end() && peek() == '}') return error("trailing comma");
      }
    }
    if (!seen[static_cast<int>(Member::AccessToken)]) return error("missing field `access_token`");
    return record;
  }

  // All three positions must be present, with null standing for an absent refresh token or
  // lifetime: ["a", null, null] is accepted, while ["a"] fails with "invalid length 1".
  Result<GoogleTokens> read_array_form() {
    step();  // '['
    GoogleTokens record;
    const auto too_short = [&](int count) {
      return error("invalid length " + std::to_string(count) + ", expected " + std::string(kRecordWithLength));
    };
    skip_whitespace();
    if (!at_end() && peek() == ']') {
      // The bracket is consumed before the error is made, so for [] the message names column 3,
      // just past it.
      step();
      return too_short(0);
    }
    // Position alone gives an element its meaning, so changing this order changes which texts are
    // accepted.
    const Member order[] = {Member::AccessToken, Member::RefreshToken, Member::ExpiresIn};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        skip_whitespace();
        if (at_end()) return error("EOF while parsing a list");
        if (peek() == ']') {
          step();
          return too_short(i);
        }
        if (peek() != ',') return error("expected `,` or `]`");
        step();
        skip_whitespace();
        if (!at_end() && peek() == ']') return error("trailing comma");
      }
      skip_whitespace();
      if (auto read = read_member(order[i], record); !read) return fail(read.error());
    }
    skip_whitespace();
    if (at_end()) return error("EOF while parsing a list");
    if (peek() == ']') {
      step();
      return record;
    }
    // Three elements have been read, so a comma here can only lead to a trailing comma or a fourth
    // element, and both fail.
    if (peek() != ',') return error("expected `,` or `]`");
    step();
    skip_whitespace();
    if (!at_end() && peek() == ']') return error("trailing comma");
    return error("trailing characters");
  }

  // Any JSON value; arrays and objects are checked and passed over.
  Result<Value> read_value(int depth) {
    // Depth counts nesting, not the number of values. A member's own value is at depth 0, so an
    // array opened at depth 128 may be empty, but an element in it would be at depth 129 and
    // fails.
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
      // The three words start with different letters, so at most one is tried, and a mismatch
      // after the first letter is an error rather than a reason to try the next.
      if (c != word[0]) continue;
      if (!lexer_.read_literal(word)) {
        return error(lexer_.fault() == common::JsonFault::end_of_input ? "EOF while parsing a value"
                                                                       : "expected ident");
      }
      return Value{kind, std::string(word)};
    }
    return error("expected value");
  }

  // One loop serves both kinds; objects only add a key and colon before each element. Contents are
  // checked and dropped, so the result carries just the kind, which is all a message needs.
  Result<Value> read_container(int depth, char close, Value::Kind kind) {
    const std::string_view what = kind == Value::Kind::Array ? "a list" : "an object";
    const std::string_view expected = kind == Value::Kind::Array ? "expected `,` or `]`" : "expected `,` or `}`";
    step();
    skip_whitespace();
    if (!at_end() && peek() == close) {
      step();
      return Value{kind};
    }
    while (true) {
      skip_whitespace();
      if (at_end()) return error("EOF while parsing " + std::string(what));
      if (kind == Value::Kind::Object) {
        if (peek() != '"') return error("key must be a string");
        // The key is decoded only to validate it. Nested objects may therefore repeat names.
        if (auto name = read_string(); !name) return fail(name.error());
        skip_whitespace();
        if (at_end()) return error("EOF while parsing an object");
        if (peek() != ':') return error("expected `:`");
        step();
      }
      // Siblings all get the same depth, so a long flat list never meets the bound.
      if (auto element = read_value(depth + 1); !element) return fail(element.error());
      skip_whitespace();
      if (at_end()) return error("EOF while parsing " + std::string(what));
      if (peek() == close) {
        step();
        return Value{kind};
      }
      if (peek() != ',') return error(expected);
      step();
      skip_whitespace();
      if (!at_end() && peek() == close) return error("trailing comma");
    }
  }

  // Only an integer without sign, fraction or exponent that fits 64 bits is unsigned; a negative
  // integer stays one (minus zero excepted); everything else is a float.
  Result<Value> read_number() {
    common::JsonNumber number;
    if (!lexer_.read_number(number)) {
      return error(lexer_.fault() == common::JsonFault::end_of_input ? "EOF while parsing a value" : "invalid number");
    }
    // Starts as Float and is narrowed only when a stricter kind is proven. The literal is copied
    // as written, so a message shows 1e3 and not 1000.
    Value value{Value::Kind::Float, std::string(number.literal)};
    if (!number.integral) return value;
    if (number.negative) {
      if (number.literal != "-0") value.kind = Value::Kind::Negative;
      return value;
    }
    // An integer too large for 64 bits makes from_chars report an error and leave the number at 0;
    // the value then stays Float instead of wrapping or being clamped.
    const auto [end, parsed] =
        std::from_chars(number.literal.data(), number.literal.data() + number.literal.size(), value.number);
    if (parsed == std::errc() && end == number.literal.data() + number.literal.size())
      value.kind = Value::Kind::Unsigned;
    return value;
  }

  // A string at the lexer (on its opening quotation mark), escapes decoded.
  Result<std::string> read_string() {
    // Kept for the invalid UTF-8 case, which is reported at the opening quotation mark; the other
    // faults are reported where the lexer stopped.
    const std::size_t start = lexer_.at();
    std::string out;
    if (lexer_.read_string(out)) return out;
    switch (lexer_.fault()) {
      case common::JsonFault::end_of_input: return error("EOF while parsing a string");
      case common::JsonFault::control_character:
        return error("control character (\\u0000-\\u001F) found while parsing a string");
      case common::JsonFault::invalid_utf8: return error_at(start, "invalid unicode code point");
      case common::JsonFault::lone_high_surrogate: return error("lone leading surrogate in hex escape");
      case common::JsonFault::lone_low_surrogate: return error("lone trailing surrogate in hex escape");
      default: return error("invalid escape");
    }
  }

  // Kept to work out lines and columns. It is a view, so the caller's text has to outlive the
  // Reader.
  std::string_view text_;
  common::JsonLexer lexer_;
};

}  // namespace

// The result owns its strings, so the text may go once this returns.
Result<GoogleTokens> read_google_tokens_json(std::string_view text) { return Reader(text).read(); }

}  // namespace cloud_drive
