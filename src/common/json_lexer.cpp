/*
 * Takes JSON text apart token by token for a caller that knows the grammar between tokens. The
 * position `at_` moves on as characters are taken; a read that fails records its fault and leaves
 * `at_` where the fault is to be reported, so the caller must fetch both before reading on.
 * Strings are decoded into the caller's buffer, and bytes that arrived as lone surrogates are
 * noted in `surrogate_bytes_` on the way, to be checked when the closing quote is reached.
 */
#include "common/json_lexer.h"

#include "common/hex_digits.h"
#include "common/utf8.h"

namespace common {
namespace {

bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A byte that needs more than a copy inside a string.
bool is_special(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80; }

}  // namespace

std::string_view json_fault_phrase(JsonFault fault) {
  switch (fault) {
    case JsonFault::end_of_input: return "unexpected end of input";
    case JsonFault::control_character: return "control character in a string";
    case JsonFault::invalid_utf8: return "invalid UTF-8 in a string";
    case JsonFault::invalid_escape: return "invalid escape";
    case JsonFault::invalid_hex: return "expected four hexadecimal digits after \\u";
    case JsonFault::lone_high_surrogate:
    case JsonFault::lone_low_surrogate: return "a lone surrogate that stands for no byte";
    case JsonFault::surrogates_spell_utf8: return "lone surrogates spelling valid UTF-8, a character written as bytes";
    case JsonFault::invalid_number: return "invalid number";
    case JsonFault::invalid_literal: return "invalid literal";
  }
  return "invalid token";
}

// A mismatch or the end of the text moves nothing and records no fault, so callers can try one
// character after another.
bool JsonLexer::accept(char c) {
  if (at_end() || text_[at_] != c) return false;
  ++at_;
  return true;
}

// JSON allows these four characters alone; a locale's wider idea of space would let other text
// through.
void JsonLexer::skip_space() {
  while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
}

bool JsonLexer::failed(JsonFault fault) {
  fault_ = fault;
  return false;
}

// Stops on the first wrong byte, so `nul]` fails at the bracket. What follows the word is left to
// the caller.
bool JsonLexer::read_literal(std::string_view word) {
  for (const char letter : word) {
    if (at_end()) return failed(JsonFault::end_of_input);
    if (text_[at_] != letter) return failed(JsonFault::invalid_literal);
    ++at_;
  }
  return true;
}

bool JsonLexer::digits() {
  const std::size_t first = at_;
  while (!at_end() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
  return at_ > first;
}

bool JsonLexer::required_digits() {
  if (digits()) return true;
  // Text cut off after `-` or `1.` is told apart from a wrong character in that place.
  return failed(at_end() ? JsonFault::end_of_input : JsonFault::invalid_number);
}

bool JsonLexer::read_number(JsonNumber& out) {
  const std::size_t start = at_;
  out.negative = accept('-');
  // A leading zero ends the integer part: of `012` the literal is `0`, and the caller meets the
  // `1` where no number can go on.
  if (!accept('0') && !required_digits()) return false;
  out.integral = true;
  if (accept('.')) {
    out.integral = false;
    if (!required_digits()) return false;
  }
  if (accept('e') || accept('E')) {
    // The spelling decides, not the value: `1e2` is whole but counts as not integral.
    out.integral = false;
    if (!accept('+')) accept('-');
    if (!required_digits()) return false;
  }
  out.literal = text_.substr(start, at_ - start);
  return true;
}

// Shifts in the highest digit first, so `00e9` gives 0xE9. On failure `at_` stays on the offending
// character.
bool JsonLexer::read_hex_unit(std::uint16_t& unit) {
  unit = 0;
  for (int digit = 0; digit < 4; ++digit, ++at_) {
    if (at_end()) return failed(JsonFault::end_of_input);
    const int value = hex_digit_value(text_[at_]);
    if (value < 0) return failed(JsonFault::invalid_hex);
    unit = static_cast<std::uint16_t>(unit << 4 | value);
  }
  return true;
}

bool JsonLexer::append_lone_surrogate(std::string& out, std::uint16_t unit, std::size_t escape_at) {
  const JsonFault refused = is_high_surrogate(unit) ? JsonFault::lone_high_surrogate : JsonFault::lone_low_surrogate;
  if (!lone_surrogates_) return failed(refused);
  if (*lone_surrogates_ == LoneSurrogates::utf16_units) {
    append_utf8(out, unit);
    return true;
  }
  if (unit < 0xDC80 || unit > 0xDCFF) return failed(refused);
  // The size before the append is the index the byte is about to get. Entries thus stand in rising
  // order, which `check_surrogate_bytes` needs for its single pass.
  surrogate_bytes_.push_back({out.size(), escape_at});
  out += static_cast<char>(unit - 0xDC00);
  return true;
}

// `at_` on the "u" of the escape that begins at `escape_at`; a low half after a high one makes
// one character with it.
bool JsonLexer::read_unicode_escape(std::string& out, std::size_t escape_at) {
  ++at_;
  std::uint16_t unit;
  if (!read_hex_unit(unit)) return false;
  if (is_high_surrogate(unit) && text_.substr(at_, 2) == "\\u") {
    const std::size_t second = at_;
    at_ += 2;
    std::uint16_t next;
    if (!read_hex_unit(next)) return false;
    if (is_low_surrogate(next)) {
      append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
      return true;
    }
    // The second escape is read on its own, where a lone high one can stand.
    if (lone_surrogates_ == LoneSurrogates::utf16_units) at_ = second;
  }
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) return append_lone_surrogate(out, unit, escape_at);
  append_utf8(out, unit);
  return true;
}

// Bytes carried as lone surrogates are those the writer could not copy: where some of them make
// a valid UTF-8 sequence the name is one the writer spells with the character itself.
bool JsonLexer::check_surrogate_bytes(const std::string& out) {
  std::size_t next = 0;  // the first surrogate byte not yet passed
  for (std::size_t at = 0; at < out.size() && next < surrogate_bytes_.size();) {
    const std::size_t length = static_cast<unsigned char>(out[at]) < 0x80 ? 1 : utf8_sequence_length(out, at);
    if (length == 0) {
      if (surrogate_bytes_[next].in_string == at) ++next;
      ++at;
      continue;
    }
    if (surrogate_bytes_[next].in_string < at + length) {
      // Goes back from the end of the string to the escape at fault, for the message.
      at_ = surrogate_bytes_[next].escape_at;
      return failed(JsonFault::surrogates_spell_utf8);
    }
    at += length;
  }
  return true;
}

bool JsonLexer::read_string(std::string& out) {
  out.clear();
  surrogate_bytes_.clear();
  // Bytes that are not UTF-8 are told once the string is whole, after any other fault in it.
  std::optional<std::size_t> invalid_utf8_at;
  // Steps over the opening quote, which the caller must have seen, as it is not checked here.
  ++at_;
  for (;;) {
    std::size_t plain = at_;
    while (plain < text_.size() && !is_special(static_cast<unsigned char>(text_[plain]))) ++plain;
    out.append(text_, at_, plain - at_);
    at_ = plain;
    if (at_end()) return failed(JsonFault::end_of_input);
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if (byte == '"') {
      if (invalid_utf8_at) {
        at_ = *invalid_utf8_at;
        return failed(JsonFault::invalid_utf8);
      }
      ++at_;
      return surrogate_bytes_.empty() || check_surrogate_bytes(out);
    }
    if (byte < 0x20) return failed(JsonFault::control_character);
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence_length(text_, at_);
      if (length == 0 && !invalid_utf8_at) invalid_utf8_at = at_;
      // A bad byte is taken singly so that the scan resumes right behind it; the copy does no
      // harm, since the string is refused at its closing quote.
      const std::size_t taken = length == 0 ? 1 : length;
      out.append(text_, at_, taken);
      at_ += taken;
      continue;
    }
    // Remembers the backslash, since `at_` moves on to the letter and its digits.
    const std::size_t escape_at = at_++;
    if (at_end()) return failed(JsonFault::end_of_input);
    if (text_[at_] == 'u') {
      if (!read_unicode_escape(out, escape_at)) return false;
      continue;
    }
    // The writer's two tables used the other way round, from letter to character.
    const std::size_t letter = json_escape_letters.find(text_[at_]);
    if (letter == std::string_view::npos) return failed(JsonFault::invalid_escape);
    out += json_escaped_characters[letter];
    ++at_;
  }
}

}  // namespace common
