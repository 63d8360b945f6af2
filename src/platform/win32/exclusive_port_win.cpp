#include <httplib.h>

#include "platform/exclusive_port.h"
#include "platform/win32/win32_error.h"

namespace platform::network {

void use_exclusive_port(httplib::Server& server) {
  // The library's default sets SO_REUSEADDR first, which on Windows lets another program bind
  // the same port and makes the exclusive option fail; only the exclusive one is set here.
  server.set_socket_options([](socket_t socket) {
    const BOOL yes = TRUE;
    ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  });
}

void clear_socket_error() { WSASetLastError(0); }

std::string last_socket_error_text(const std::string& fallback) {
  const int code = WSAGetLastError();
  return code != 0 ? win32::error_text(static_cast<DWORD>(code)) : fallback;
}

}  // namespace platform::network
