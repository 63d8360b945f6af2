// The sign-in listener's port: no other socket may bind it while it listens, not even one that
// asks to share addresses. Wine binds by Linux rules, which refuse the rival either way, so
// the listening socket's own options are read back too.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <optional>

#include "platform/loopback_socket.h"

namespace {

// Whether a socket that asks for address reuse can bind 127.0.0.1:`port`.
bool rival_can_bind(int port) {
  const SOCKET rival = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const BOOL yes = TRUE;
  setsockopt(rival, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  const bool bound = bind(rival, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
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
  auto listener = platform::network::Socket::listen_loopback(0, 128);
  ASSERT_TRUE(listener) << listener.error();
  const int port = listener->port();
  ASSERT_GT(port, 0);
  const auto socket = socket_bound_to(port);
  ASSERT_TRUE(socket);
  EXPECT_TRUE(socket_flag(*socket, SO_EXCLUSIVEADDRUSE));
  EXPECT_FALSE(socket_flag(*socket, SO_REUSEADDR));
  EXPECT_FALSE(rival_can_bind(port));
}

}  // namespace
