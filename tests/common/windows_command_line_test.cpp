// Windows command lines: each argument read back unchanged by the standard splitting rules.
#include <gtest/gtest.h>

#include "common/windows_command_line.h"

namespace {

// The splitting rules of CommandLineToArgvW for arguments after the program name, to read back
// what the writer wrote.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Blanks at the end of the line start no further argument.
    if (i == line.size()) break;
    std::string argument;
    bool quoted = false;
    // A blank ends the argument only outside quotes.
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        // Before a quote, backslashes count in pairs: each pair gives one, and an odd one left
        // over makes the quote literal. Three and a quote give one backslash and a quote.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else {
          // The quote itself is not copied, so "" yields an empty argument.
          quoted = !quoted;
        }
      } else {
        argument.append(backslashes, '\\');
        // Steps back to offset the loop's own increment, so the character after the backslashes is
        // examined in the next round. Without backslashes the next line takes that character at
        // once; at index 0 the unsigned wrap cancels out.
        --i;
        if (backslashes == 0) argument += line[i + 1], ++i;
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

TEST(WindowsCommandLineTest, ArgumentsAreWrittenAsTheRulesSay) {
  // Only blanks or emptiness call for quotes. A final backslash is doubled inside them, or it
  // would escape the closing quote; unquoted "C:\\plain\\" stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"/x", "/x"},
      {"{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}"},
      {"C:\\Users\\Ann Lee\\Temp\\setup.msi", "\"C:\\Users\\Ann Lee\\Temp\\setup.msi\""},
      {"", "\"\""},
      {"a\tb", "\"a\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "a\\\"b"},
      {"a\\\"b", "a\\\\\\\"b"},
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
      {"C:\\plain\\", "C:\\plain\\"},
      {"PURGEDATA=1", "PURGEDATA=1"},
  };
  for (const auto& [argument, written] : cases) {
    EXPECT_EQ(common::windows_command_line::quote_argument(argument), written) << argument;
    EXPECT_EQ(split(written), std::vector<std::string>{argument}) << argument;
  }
}

TEST(WindowsCommandLineTest, ProgramNameIsQuotedAndNulsFail) {
  auto line = common::windows_command_line::command_line("msiexec", {"/i", "C:\\a b\\c.msi"});
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "\"msiexec\" /i \"C:\\a b\\c.msi\"");
  // The explicit length keeps the NUL in the string.
  EXPECT_FALSE(common::windows_command_line::command_line("msiexec", {std::string("a\0b", 3)}));
  EXPECT_FALSE(common::windows_command_line::command_line(std::string("ms\0", 3), {}));
  // The program name has no escape for a quote, so such a name is refused.
  EXPECT_FALSE(common::windows_command_line::command_line("a\"b", {}));
}

}  // namespace
