/*
 * Breaks an instant down into local calendar fields and lets strftime write them; a failed
 * conversion gives an empty text.
 */
#include "time_format.h"

#include <ctime>

namespace common {

std::string format_local_time(std::chrono::system_clock::time_point instant, const char* pattern) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instant));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char buffer[128];
  // strftime returns 0 when the text and its NUL exceed 128 bytes, giving an empty string.
  const std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
  return std::string(buffer, length);
}

std::string format_local_now(const char* pattern) {
  return format_local_time(std::chrono::system_clock::now(), pattern);
}

}  // namespace common
