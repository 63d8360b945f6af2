#include "platform/text_encoding.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// How the user knows the code page by name; Windows itself names them by number.
std::string code_page_name(UINT code_page) {
  switch (code_page) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    default: return "windows-" + std::to_string(code_page);
  }
}

// The length of `bytes` without a lead byte that the end cut from its trail byte.
std::size_t whole_characters(std::string_view bytes, UINT code_page) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const bool lead = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(bytes[at])) != 0;
    if (lead && at + 1 == bytes.size()) return at;
    at += lead ? 2 : 1;
  }
  return bytes.size();
}

}  // namespace

std::optional<DecodedText> decode_legacy_text(std::string_view bytes, bool cut) {
  // No detector here: the system's ANSI code page is what its own programs assume.
  const UINT code_page = GetACP();
  if (code_page == CP_UTF8) return std::nullopt;
  const std::string_view whole = cut ? bytes.substr(0, whole_characters(bytes, code_page)) : bytes;
  const int length = static_cast<int>(whole.size());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  const int written = length == 0 ? 0 : MultiByteToWideChar(code_page, 0, whole.data(), length, wide.data(), length);
  if (length > 0 && written == 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(written));
  return DecodedText{win32::to_utf8(wide), code_page_name(code_page) + " (system code page)"};
}

}  // namespace platform
