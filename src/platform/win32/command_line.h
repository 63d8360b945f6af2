// Building a Windows command line that CommandLineToArgvW (and the C runtime) split back into
// exactly the given arguments.
#pragma once

#include <string>
#include <vector>

namespace platform::win32 {

// `arguments` quoted by the C runtime's rules: quotes only where needed, backslashes doubled
// before a quote, embedded quotes escaped.
std::wstring command_line(const std::vector<std::wstring>& arguments);

}  // namespace platform::win32
