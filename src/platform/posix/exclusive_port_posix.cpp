#include <httplib.h>
#include <sys/socket.h>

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

}  // namespace platform::network
