/*
 * Converts between UTF-8 and UTF-16 one character at a time, and checks UTF-16 for unpaired
 * surrogates. Malformed input does not stop a conversion: it is replaced by U+FFFD or, for a lone
 * surrogate in a name, carried through so that to_wide can restore it.
 */
#include "platform/win32/wide_text.h"

#include "common/utf8.h"

namespace platform::win32 {

std::wstring to_wide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code_point = 0xFFFD;
    std::size_t length = common::utf8_sequence_length(text, at);
    if (length != 0) {
      code_point = common::decode_utf8(text, at, length);
    } else if (auto unit = common::surrogate_at(text, at)) {
      code_point = *unit;
      length = 3;
    } else {
      // `code_point` is still 0xFFFD here, so the whole ill-formed stretch becomes one replacement
      // character.
      length = common::ill_formed_length(text, at);
    }
    if (code_point >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give 0xD83D, the lower ten
      // 0xDE00.
      wide += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code_point);
    }
    at += length;
  }
  return wide;
}

namespace {

// UTF-8 of `text`; an unpaired surrogate in its three-byte form, or as U+FFFD.
std::string utf8_of(std::wstring_view text, bool keep_unpaired) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t unit = text[i];
    const bool pair =
        unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      common::append_utf8(narrow,
                          0x10000 + ((unit - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00));
      // The low half is already used; read again, it would count as unpaired.
      ++i;
    } else {
      const bool unpaired = unit >= 0xD800 && unit <= 0xDFFF;
      common::append_utf8(narrow, unpaired && !keep_unpaired ? 0xFFFD : unit);
    }
  }
  return narrow;
}

}  // namespace

std::string to_utf8(std::wstring_view text) { return utf8_of(text, false); }

std::string name_to_utf8(std::wstring_view name) { return utf8_of(name, true); }

bool is_valid_utf16(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    // Pairs are skipped whole below, so a low surrogate met here has no high one before it.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace platform::win32
