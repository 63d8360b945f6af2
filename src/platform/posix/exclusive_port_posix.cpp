#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>

#include "common/system_error.h"
#include "platform/exclusive_port.h"

namespace platform::network {

void use_exclusive_port(httplib::Server& server) {
  // Address reuse only lets a restarted listener take the port back from its own closing
  // connections; port reuse, which sharing needs, stays off.
  server.set_socket_options([](socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

void clear_socket_error() { errno = 0; }

std::string last_socket_error_text(const std::string& fallback) {
  const int code = errno;
  return code != 0 ? system_error_text(code) : fallback;
}

}  // namespace platform::network
