// The sign-in listener's port: no other socket may bind it on either loopback address while it
// listens, not even one that asks to share addresses. Wine binds by Linux rules, which refuse
// the rival either way, so the listening socket's own options are read back too.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <optional>

#include "platform/loopback_socket.h"

namespace {

// Whether a socket that asks for address reuse can bind 127.0.0.1:`port` or [::1]:`port`.
bool rival_can_bind(int family, int port) {
  const SOCKET rival = socket(family, SOCK_STREAM, IPPROTO_TCP);
  const BOOL yes = TRUE;
  setsockopt(rival, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_storage address{};
  int length = 0;
  if (family == AF_INET6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    in6.sin6_port = htons(static_cast<u_short>(port));
    length = sizeof in6;
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(address);
    in4.sin_family = AF_INET;
    in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in4.sin_port = htons(static_cast<u_short>(port));
    length = sizeof in4;
  }
  const bool bound = bind(rival, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  closesocket(rival);
  return bound;
}

// The server keeps its socket to itself: found among this process's socket handles by its port.
std::optional<SOCKET> socket_bound_to(int port) {
  for (SOCKET candidate = 4; candidate < 16384; candidate += 4) {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(candidate, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
        ntohs(address.sin_port) == port) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool socket_flag(SOCKET socket, int option) {
  BOOL value = FALSE;
  int size = sizeof value;
  return getsockopt(socket, SOL_SOCKET, option, reinterpret_cast<char*>(&value), &size) == 0 && value != FALSE;
}

TEST(LoopbackSocketWin, NoOtherSocketBindsTheListenersPort) {
  auto listener = platform::network::listen_localhost(0, 128);
  ASSERT_TRUE(listener) << listener.error().text;
  ASSERT_FALSE(listener->empty());
  const int port = listener->front().port();
  ASSERT_GT(port, 0);
  const auto socket = socket_bound_to(port);
  ASSERT_TRUE(socket);
  EXPECT_TRUE(socket_flag(*socket, SO_EXCLUSIVEADDRUSE));
  EXPECT_FALSE(socket_flag(*socket, SO_REUSEADDR));
  EXPECT_FALSE(rival_can_bind(AF_INET, port));
  // Where the system has the IPv6 loopback, the listener holds the port there too.
  if (listener->size() == 2) {
    EXPECT_FALSE(rival_can_bind(AF_INET6, port));
  }
}

}  // namespace
