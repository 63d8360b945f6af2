#include "fs_services/text_decoding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/utf8.h"
#include "platform/text_encoding.h"

namespace fs_services {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// UTF-32LE's mark begins with UTF-16LE's: the longer marks are looked for first.
constexpr std::string_view kUtf32LeMark{"\xFF\xFE\0\0", 4};
constexpr std::string_view kUtf32BeMark{"\0\0\xFE\xFF", 4};
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::uint32_t kReplacement = 0xFFFD;

// Bytes a UTF-8 sequence with this lead byte takes; 0 for a byte that leads none.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// `bytes` without a last UTF-8 sequence that lacks bytes at the end.
std::string_view without_cut_sequence(std::string_view bytes) {
  const std::size_t back = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t i = 1; i <= back; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - i]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t needed = sequence_length(byte);
    return needed > i ? bytes.substr(0, bytes.size() - i) : bytes;
  }
  return bytes;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian, bool cut) {
  std::string text;
  text.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  const auto unit_at = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<std::uint32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unit_at(i);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < units) {
      const std::uint32_t next = unit_at(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        common::append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate whose partner lies past the cut is not shown.
    if (high && i + 1 == units && cut) break;
    common::append_utf8(text, high || low ? kReplacement : unit);
  }
  if (bytes.size() % 2 != 0 && !cut) common::append_utf8(text, kReplacement);
  return text;
}

std::string utf32_to_utf8(std::string_view bytes, bool big_endian, bool cut) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t unit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[at + (big_endian ? i : 3 - i)]);
      unit = (unit << 8) | byte;
    }
    const bool scalar = unit <= 0x10FFFF && !(unit >= 0xD800 && unit <= 0xDFFF);
    common::append_utf8(text, scalar ? unit : kReplacement);
  }
  if (bytes.size() % 4 != 0 && !cut) common::append_utf8(text, kReplacement);
  return text;
}

TextPreview text_in(std::string encoding, std::string text) {
  return TextPreview{true, std::move(encoding), std::move(text)};
}

}  // namespace

void to_json(Json& out, const TextPreview& preview) {
  out = Json{{"is_text", preview.is_text}, {"encoding", preview.encoding}, {"text", preview.text}};
}

TextPreview decode_text(std::string_view bytes, bool cut) {
  if (bytes.starts_with(kUtf8Mark)) {
    const std::string_view body = bytes.substr(kUtf8Mark.size());
    return text_in("UTF-8", common::repair_utf8(cut ? without_cut_sequence(body) : body));
  }
  if (bytes.starts_with(kUtf32LeMark)) return text_in("UTF-32LE", utf32_to_utf8(bytes.substr(4), false, cut));
  if (bytes.starts_with(kUtf32BeMark)) return text_in("UTF-32BE", utf32_to_utf8(bytes.substr(4), true, cut));
  if (bytes.starts_with(kUtf16LeMark)) return text_in("UTF-16LE", utf16_to_utf8(bytes.substr(2), false, cut));
  if (bytes.starts_with(kUtf16BeMark)) return text_in("UTF-16BE", utf16_to_utf8(bytes.substr(2), true, cut));
  // No text of an 8-bit or multi-byte encoding holds a NUL; Unicode without a mark is not guessed.
  if (bytes.find('\0') != std::string_view::npos) return {};
  // Valid UTF-8 up to a character broken off at the end: at the file's real end that one is shown broken.
  const std::string_view whole = without_cut_sequence(bytes);
  if (common::is_valid_utf8(whole)) {
    std::string text(whole);
    if (!cut && whole.size() < bytes.size()) common::append_utf8(text, kReplacement);
    return text_in("UTF-8", std::move(text));
  }
  auto legacy = platform::decode_legacy_text(bytes, cut);
  if (!legacy) return {};
  return text_in(std::move(legacy->encoding), std::move(legacy->text));
}

}  // namespace fs_services
