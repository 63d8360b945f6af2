// Paths as the wide Win32 file calls take them.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// `path` in UTF-16 with "/" turned into "\", and an absolute drive or UNC path given the
// "\\?\" form so that it may exceed MAX_PATH; relative paths are made absolute first.
std::wstring long_path(std::string_view path);
// True when `name` names an entry in a folder and nothing else: not empty, not "." or "..",
// and without separators or a stream's ":".
bool is_plain_name(std::string_view name);
// `path` without a "\\?\" or "\\?\UNC\" prefix, as the user writes it.
std::string user_path(std::wstring_view path);

}  // namespace platform::win32
