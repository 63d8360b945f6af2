/*
 * Turns text into percent escapes and back, byte by byte. Both plain encoders share one loop and
 * differ in the bytes they keep; the three decoders share another and differ in how they treat "+"
 * and a broken escape. Text beyond ASCII is escaped as its separate bytes, with no check of its
 * encoding.
 */
#include "common/percent_coding.h"

#include "common/ascii_case.h"
#include "common/hex_digits.h"

namespace common {

namespace {

constexpr bool is_unreserved(unsigned char byte) {
  return is_ascii_alnum(static_cast<char>(byte)) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void append_escape(std::string& out, unsigned char byte) {
  out += '%';
  out += upper_hex_digits[byte >> 4];
  out += upper_hex_digits[byte & 0x0F];
}

template <typename Kept>
std::string encode(std::string_view text, Kept kept) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept(byte)) {
      out += c;
    } else {
      append_escape(out, byte);
    }
  }
  return out;
}

enum class Plus { Kept, Space };
enum class BadEscape { Kept, Refused };

std::optional<std::string> decode(std::string_view text, Plus plus, BadEscape bad_escape) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plus == Plus::Space) {
      out += ' ';
      continue;
    }
    if (c == '%') {
      // Both digits must lie inside the text, so a "%4" at the end counts as a broken escape and
      // is not read past.
      const int high = i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_digit_value(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // The loop's own step passes the last digit. The decoded byte is not read again, so
        // "%2541" gives "%41", not "A".
        i += 2;
        continue;
      }
      if (bad_escape == BadEscape::Refused) return std::nullopt;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::string percent_encode(std::string_view text) { return encode(text, is_unreserved); }

std::string percent_encode_path(std::string_view path) {
  return encode(path, [](unsigned char byte) { return is_unreserved(byte) || byte == '/'; });
}

void append_form_encoded(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Differs from the unreserved set in two characters: "*" is kept, and "~" is escaped.
    if (is_ascii_alnum(static_cast<char>(byte)) || byte == '*' || byte == '-' || byte == '.' || byte == '_') {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      append_escape(out, byte);
    }
  }
}

// Reading the optional unchecked holds because `decode` returns none only under
// `BadEscape::Refused`.
std::string percent_decode(std::string_view text) { return *decode(text, Plus::Kept, BadEscape::Kept); }

std::string form_decode(std::string_view text) { return *decode(text, Plus::Space, BadEscape::Kept); }

std::optional<std::string> percent_decode_strict(std::string_view text) {
  return decode(text, Plus::Kept, BadEscape::Refused);
}

}  // namespace common
