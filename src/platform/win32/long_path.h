// Paths as the wide Win32 file calls take them.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// `path` in UTF-16 with "/" turned into "\", and an absolute drive or UNC path given the
// "\\?\" form so that it may exceed MAX_PATH; relative paths are made absolute first.
std::wstring long_path(std::string_view path);
// `path` without a "\\?\" or "\\?\UNC\" prefix, as the user writes it.
std::string user_path(std::wstring_view path);

}  // namespace platform::win32
