// The listener for the name localhost, the same on every system.
#include "platform/loopback_socket.h"

#include <string>

namespace platform::network {
namespace {

// A free IPv4 port may be taken on IPv6 by another program: a few more tries, then its text.
constexpr int kFreePortTries = 16;

}  // namespace

Result<std::vector<Socket>> listen_localhost(int port, int backlog) {
  for (int attempt = 1;; ++attempt) {
    auto v4 = Socket::listen_loopback(Loopback::V4, port, backlog);
    if (!v4) return fail(v4.error().within("port " + std::to_string(port) + " on the IPv4 loopback (127.0.0.1): "));
    if (!*v4) return fail("This computer has no IPv4 loopback address");
    const int bound = (*v4)->port();
    auto v6 = Socket::listen_loopback(Loopback::V6, bound, backlog);
    if (v6) {
      std::vector<Socket> sockets;
      sockets.push_back(std::move(**v4));
      if (*v6) sockets.push_back(std::move(**v6));
      return sockets;
    }
    if (port != 0 || attempt == kFreePortTries) {
      return fail(v6.error().within("port " + std::to_string(bound) + " on the IPv6 loopback (::1): "));
    }
  }
}

}  // namespace platform::network
