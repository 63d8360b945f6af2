// The one conversion between the UTF-8 used everywhere inside and the UTF-16 of the wide
// Win32 calls. A file's name may hold an unpaired surrogate: inside, it is kept in its
// generalized three-byte form (common/utf8.h), which JSON carries as that lone surrogate and
// `to_wide` turns back into the unit, so that the name leads to the same file again.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-16 of `text`; other invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);
// UTF-8 of `text`; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view text);
// UTF-8 of a file's name or path, an unpaired surrogate kept in its three-byte form.
std::string name_to_utf8(std::wstring_view name);
// False when `text` holds an unpaired surrogate.
bool is_valid_utf16(std::wstring_view text);

}  // namespace platform::win32
