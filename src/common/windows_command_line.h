// The command line a Windows program is started with: the program name and its arguments
// written so that the program's own argument splitting (CommandLineToArgvW, the C runtime)
// gives every argument back unchanged. Plain text logic, so that it is tested on every build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace common::windows_command_line {

// One argument: in double quotes when empty or holding a blank or a tab; a double quote inside
// gets a backslash, and the backslashes before it, or before the closing quote, are doubled.
std::string quote_argument(std::string_view argument);

// The program name as given, always in double quotes, then each argument after one blank.
// Fails when the name or an argument holds a NUL character, or the name a double quote.
Result<std::string> command_line(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace common::windows_command_line
