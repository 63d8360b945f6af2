/*
 * Turns errno values and error codes into display text: the errno reader and system error codes
 * all end in the int overload, which trims the message's trailing whitespace and appends the
 * number.
 */
#include "system_error.h"

#include <cerrno>
#include <cstring>

namespace common {

std::string system_error_text(int code) {
  std::string message = std::system_category().message(code);
  while (!message.empty() &&
         (message.back() == ' ' || message.back() == '\n' || message.back() == '\r' || message.back() == '\t')) {
    message.pop_back();
  }
  return message + " (os error " + std::to_string(code) + ")";
}

std::string system_error_text(const std::error_code& error) {
  // Generic codes carry errno values as well, so they get the number too.
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return system_error_text(error.value());
  }
  return error.message();
}

std::string last_system_error_text() { return system_error_text(errno); }

}  // namespace common
