// The socket address of a loopback address and port, for both systems' socket halves.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>

#include "platform/loopback_socket.h"

namespace platform::network {

// The storage has room for either address family; `length` tells socket calls how much of it is in
// use.
struct SocketAddress {
  sockaddr_storage storage{};
  int length = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// 127.0.0.1:`port` or [::1]:`port`.
inline SocketAddress loopback_address(Loopback loopback, int port) {
  SocketAddress address;
  // Network byte order, high byte first: 8080 (0x1F90) is stored as 1F 90. `port` must lie in 0 to
  // 65535, as the cast keeps only the low 16 bits.
  const auto port_bytes = htons(static_cast<std::uint16_t>(port));
  if (loopback == Loopback::V6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address.storage);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    in6.sin6_port = port_bytes;
    address.length = sizeof in6;
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(address.storage);
    in4.sin_family = AF_INET;
    // INADDR_LOOPBACK is in host order and needs converting, unlike `in6addr_loopback`, which is
    // already a byte array.
    in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in4.sin_port = port_bytes;
    address.length = sizeof in4;
  }
  return address;
}

}  // namespace platform::network
