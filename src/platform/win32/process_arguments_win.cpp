/*
 * Reads the program's own command line in its wide form and gives the arguments as UTF-8, the
 * program's name first. The list is empty when the line cannot be split.
 */
#include "platform/process_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace platform::process {

std::vector<std::string> own_arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win32::name_to_utf8(wide[i]));
  // The pointers and strings share one block, so a single call frees them, after the copies are
  // made.
  LocalFree(wide);
  return arguments;
}

}  // namespace platform::process
