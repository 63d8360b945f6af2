// Reading the registry's text values.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform::win32 {

// The text of `value` under `root`\`key` (64-bit view): REG_SZ, REG_EXPAND_SZ (references not
// expanded) or the first string of a REG_MULTI_SZ; none for a missing key or value or another type.
std::optional<std::string> registry_text(HKEY root, const std::wstring& key, const std::wstring& value);

}  // namespace platform::win32
