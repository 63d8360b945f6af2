/*
 * Builds a Windows command line as one string: the program name is quoted verbatim, while
 * arguments go through quote_argument, which escapes them. A refused name or argument yields an
 * error and no partial line.
 */
#include "common/windows_command_line.h"

namespace common::windows_command_line {

std::string quote_argument(std::string_view argument) {
  const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
  std::string written;
  if (quoted) written += '"';
  // Length of the backslash run just before the current character; those are already written, so
  // only the extra ones are added later.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes count only before a double quote: there each one is doubled, and one more
      // makes the quote itself literal.
      if (c == '"') written.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    written += c;
  }
  if (quoted) {
    // Without this the last backslash would escape the closing quote: `my dir\` becomes `"my
    // dir\\"`.
    written.append(backslashes, '\\');
    written += '"';
  }
  return written;
}

Result<std::string> command_line(std::string_view program, const std::vector<std::string>& arguments) {
  if (program.find('\0') != std::string_view::npos) return fail("nul byte found in provided data");
  if (program.find('"') != std::string_view::npos) return fail("program name holds a double quote");
  std::string line(1, '"');
  line.append(program);
  line += '"';
  for (const auto& argument : arguments) {
    if (argument.find('\0') != std::string::npos) return fail("nul byte found in provided data");
    line += ' ';
    line += quote_argument(argument);
  }
  return line;
}

}  // namespace common::windows_command_line
