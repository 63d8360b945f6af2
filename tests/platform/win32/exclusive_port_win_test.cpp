// The sign-in listener's port: no other socket may bind it while it listens, not even one that
// asks to share addresses. Wine binds by Linux rules, which refuse the rival either way, so
// the listening socket's own options are read back too.
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

#include "platform/exclusive_port.h"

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

struct Bound {
  int port = 0;
  SOCKET socket = INVALID_SOCKET;
};

// Binds `server` to an ephemeral loopback port and finds its socket.
Bound bind_and_find(httplib::Server& server) {
  Bound bound;
  bound.port = server.bind_to_any_port("127.0.0.1");
  if (bound.port > 0) bound.socket = socket_bound_to(bound.port).value_or(INVALID_SOCKET);
  return bound;
}

TEST(ExclusivePortWin, NoOtherSocketBindsTheListenersPort) {
  httplib::Server server;
  platform::network::use_exclusive_port(server);
  const Bound bound = bind_and_find(server);
  ASSERT_NE(bound.socket, INVALID_SOCKET);
  EXPECT_TRUE(socket_flag(bound.socket, SO_EXCLUSIVEADDRUSE));
  EXPECT_FALSE(socket_flag(bound.socket, SO_REUSEADDR));
  EXPECT_FALSE(rival_can_bind(bound.port));
}

// What the exclusive option mends: the library's own default leaves the port open to sharing.
TEST(ExclusivePortWin, TheLibrarysDefaultWouldShareThePort) {
  httplib::Server server;
  const Bound bound = bind_and_find(server);
  ASSERT_NE(bound.socket, INVALID_SOCKET);
  EXPECT_FALSE(socket_flag(bound.socket, SO_EXCLUSIVEADDRUSE));
  EXPECT_TRUE(socket_flag(bound.socket, SO_REUSEADDR));
}

}  // namespace
