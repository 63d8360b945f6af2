// The one conversion between the UTF-8 used everywhere inside and the UTF-16 of the wide
// Win32 calls. A name's unpaired surrogate survives both ways: inside it is kept in its
// generalized three-byte form (common/utf8.h), which JSON carries as that lone surrogate.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-16 of `text`; other invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);
// UTF-8 of `text`, an unpaired surrogate in its three-byte form.
std::string to_utf8(std::wstring_view text);
// False when `text` holds an unpaired surrogate.
bool is_valid_utf16(std::wstring_view text);

}  // namespace platform::win32
