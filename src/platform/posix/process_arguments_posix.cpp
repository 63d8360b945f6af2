/*
 * Reads the process's own command line from /proc and splits it at the NULs; an unreadable file
 * gives an empty list.
 */
#include "platform/process_arguments.h"

#include <fstream>
#include <iterator>

namespace platform::process {

std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Each argument is followed by a NUL, the last one included.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    // Empty arguments are kept: a, NUL, NUL, b, NUL gives "a", "" and "b".
    arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

}  // namespace platform::process
