// The tokens of JSON text (RFC 8259): space, strings with their escapes, numbers and literals.
// Every reader of JSON in the program stands on it, the one of Json values and the token file's
// strict one alike; each spells its own messages from the fault the lexer names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace common {

// The one-letter escapes: the letter after the backslash, and the character it stands for.
inline constexpr std::string_view json_escape_letters = "\"\\/bfnrt";
inline constexpr std::string_view json_escaped_characters = "\"\\/\b\f\n\r\t";

// Why a token could not be read.
enum class JsonFault {
  end_of_input,           // the text ends inside the token
  control_character,      // a raw character below U+0020 in a string
  invalid_utf8,           // raw bytes in a string that are not UTF-8 (told once the string is whole)
  invalid_escape,         // a backslash before a letter that is no escape
  invalid_hex,            // `\u` not followed by four hexadecimal digits
  lone_high_surrogate,    // U+D800..U+DBFF with no low one after it, where it stands for nothing
  lone_low_surrogate,     // U+DC00..U+DFFF with no high one before it, where it stands for nothing
  surrogates_spell_utf8,  // lone surrogates of bytes that are valid UTF-8: a second spelling of a character
  invalid_number,         // a sign, point or exponent without its digits
  invalid_literal,        // a word that is not true, false or null
};

// The fault as a short phrase, for messages that have no words of their own for it.
std::string_view json_fault_phrase(JsonFault fault);

// A number's literal as written, and its shape.
struct JsonNumber {
  std::string_view literal;
  bool negative = false;
  bool integral = true;  // neither fraction nor exponent
};

class JsonLexer {
 public:
  // `lone_surrogates` reads a lone surrogate; none refuses every one.
  JsonLexer(std::string_view text, std::optional<LoneSurrogates> lone_surrogates)
      : text_(text), lone_surrogates_(lone_surrogates) {}

  // The byte offset read up to; after a failed read, where its fault was found.
  std::size_t at() const { return at_; }
  bool at_end() const { return at_ >= text_.size(); }
  // The next byte, or '\0' at the end.
  char peek() const { return at_end() ? '\0' : text_[at_]; }
  // Steps over `c` when it comes next.
  bool accept(char c);
  void skip_space();

  // Each reads the token at `at()`: its first byte is a quotation mark, a minus or a digit, or
  // the literal's first letter. On failure `fault()` says why.
  bool read_string(std::string& out);
  bool read_number(JsonNumber& out);
  bool read_literal(std::string_view word);

  JsonFault fault() const { return fault_; }

 private:
  bool failed(JsonFault fault);
  bool read_hex_unit(std::uint16_t& unit);
  bool read_unicode_escape(std::string& out, std::size_t escape_at);
  bool append_lone_surrogate(std::string& out, std::uint16_t unit, std::size_t escape_at);
  bool check_surrogate_bytes(const std::string& out);
  bool digits();
  bool required_digits();

  std::string_view text_;
  std::optional<LoneSurrogates> lone_surrogates_;
  std::size_t at_ = 0;
  JsonFault fault_ = JsonFault::end_of_input;
  // Where in the string being read a lone surrogate put its byte, and where its escape began.
  struct SurrogateByte {
    std::size_t in_string;
    std::size_t escape_at;
  };
  std::vector<SurrogateByte> surrogate_bytes_;
};

}  // namespace common
