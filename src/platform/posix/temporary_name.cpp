/*
 * Builds a dot-prefixed name with a random tail from a per-thread generator.
 */
#include "platform/posix/temporary_name.h"

#include <random>

namespace platform::posix {

std::string hidden_temporary_name(const std::string& name) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string hidden = "." + name.substr(0, 200) + ".partial-";
  // `sizeof` counts the closing zero byte, so one is taken off, leaving 36 characters.
  for (int i = 0; i < 8; ++i) hidden += alphabet[generator() % (sizeof alphabet - 1)];
  return hidden;
}

}  // namespace platform::posix
