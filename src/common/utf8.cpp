/*
 * Checks, cuts, repairs, decodes and writes UTF-8 one sequence at a time. Validation, cutting and
 * repair rest on scan_sequence, which reports how many bytes at a position fit together and
 * whether they complete a character; callers advance by that amount, or by one byte, so their
 * loops end. Surrogates are handled apart: the scan refuses them, surrogate_at recognizes their
 * three-byte form, and append_utf8 writes it. Positions are byte offsets, and a scan needs one
 * inside the text.
 */
#include "utf8.h"

namespace common {

namespace {
// How much of the sequence starting at `at` is well-formed: `matched` bytes (at least 1), and
// whether they make a whole character. An ill-formed sequence's matched bytes are its maximal
// subpart, which is replaced as one U+FFFD.
struct Scan {
  std::size_t matched;
  bool complete;
};

Scan scan_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  // Only the second byte's range depends on the lead. After E0 or F0 a lower one would be an
  // overlong form, and after F4 a higher one would pass U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t matched = 1;
  while (matched < length && at + matched < text.size()) {
    const unsigned char next = byte(at + matched);
    // The byte that does not fit is left uncounted, so the next scan starts on it: E2 82 41 gives
    // two matched bytes, incomplete, and 41 is then read as a character of its own.
    if (next < (matched == 1 ? low : 0x80) || next > (matched == 1 ? high : 0xBF)) break;
    ++matched;
  }
  return {matched, matched == length};
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const Scan scan = scan_sequence(text, at);
  return scan.complete ? scan.matched : 0;
}

std::size_t ill_formed_length(std::string_view text, std::size_t at) { return scan_sequence(text, at).matched; }

std::optional<std::uint16_t> surrogate_at(std::string_view text, std::size_t at) {
  // `at` must not lie past the end, or this unsigned subtraction wraps and the bytes below are
  // read out of bounds.
  if (text.size() - at < 3) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF || byte(2) < 0x80 || byte(2) > 0xBF) return std::nullopt;
  // ED supplies the top four bits, D. For ED A0 80 the second byte adds 0x20 << 6 = 0x800, giving
  // 0xD800.
  return static_cast<std::uint16_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
}

std::uint32_t decode_utf8(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])); };
  // Indexed by sequence length, 1 to 4: the mask strips the length marker from the lead byte. E2
  // 82 AC starts as 0x2, becomes 0x82, then 0x20AC. Nothing is checked here, so the length must
  // come from a successful scan.
  static constexpr std::uint32_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t code_point = byte(0) & lead_bits[length];
  for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (byte(i) & 0x3F);
  return code_point;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string truncate_code_points(std::string_view text, std::size_t max_code_points) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < max_code_points; ++count) {
    const std::size_t length = utf8_sequence_length(text, at);
    // An ill-formed byte counts as one code point, which also keeps the loop moving.
    at += length == 0 ? 1 : length;
  }
  return std::string(text.substr(0, at));
}

std::string repair_utf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Scan scan = scan_sequence(text, at);
    // The replacement takes three bytes, so the result can outgrow the reserved size.
    if (!scan.complete) repaired += "\xEF\xBF\xBD";
    else repaired.append(text.substr(at, scan.matched));
    at += scan.matched;
  }
  return repaired;
}

std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = utf8_sequence_length(text, at);
    // An ill-formed sequence ends the prefix just as the bound does.
    if (length == 0 || at + length > max_bytes) break;
    at += length;
  }
  return at;
}

std::string quoted_head(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t head = utf8_prefix_length(text, max_bytes);
  if (head == 0) head = max_bytes;  // bytes that are no UTF-8: cut where the bound falls
  // The ellipsis comes on top of `max_bytes`.
  return std::string(text.substr(0, head)) + "\u2026";
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace common
