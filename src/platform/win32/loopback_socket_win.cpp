// Winsock's sockets in non-blocking mode, waited on with WSAPoll. WSAPoll takes only sockets,
// so a wake up is a datagram that a loopback UDP socket sends to itself.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/loopback_address.h"
#include "platform/loopback_socket.h"
#include "platform/win32/win32_error.h"

namespace platform::network {

// The system socket that a SocketHandlePtr owns. INVALID_SOCKET marks a failed open, for which
// there is nothing to close.
struct SocketHandle {
  SOCKET socket = INVALID_SOCKET;
};

// Closes the socket, if there is one, and then frees the handle. The early returns below rely on
// this and close nothing themselves.
void SocketHandleRelease::operator()(SocketHandle* handle) const noexcept {
  if (handle->socket != INVALID_SOCKET) closesocket(handle->socket);
  delete handle;
}

namespace {

// Must be called before any other Winsock call, which could replace the thread's error code.
std::string last_socket_error_text() { return win32::error_text(static_cast<DWORD>(WSAGetLastError())); }

// Winsock is started once for the program and stays up.
Result<void> start_winsock() {
  // The initializer runs once even when several threads arrive together, and the kept result
  // reports a failed start again to each later caller.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  // WSAStartup returns its error code directly; WSAGetLastError cannot be used for it.
  if (started != 0) return fail(win32::error_text(static_cast<DWORD>(started)));
  return {};
}

// None when the system has no such address family (IPv6 removed).
Result<std::optional<SocketHandlePtr>> open_socket(int family, int type, int protocol) {
  if (auto started = start_winsock(); !started) return fail(started.error());
  SocketHandlePtr handle(new SocketHandle{::socket(family, type, protocol)});
  // Tested before the general failure, so that a missing address family becomes an empty success
  // that a caller can pass over.
  if (handle->socket == INVALID_SOCKET && WSAGetLastError() == WSAEAFNOSUPPORT) return std::optional<SocketHandlePtr>();
  if (handle->socket == INVALID_SOCKET) return fail(last_socket_error_text());
  u_long non_blocking = 1;
  if (ioctlsocket(handle->socket, FIONBIO, &non_blocking) != 0) return fail(last_socket_error_text());
  return std::optional<SocketHandlePtr>(std::move(handle));
}

// The port in host byte order, or 0 when the query fails. This is how a socket bound to port 0
// learns which port the system chose.
int bound_port(SOCKET socket) {
  // Large enough for either family; ss_family then tells which layout to read.
  sockaddr_storage address{};
  int length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

// Opens, binds and listens, in that order. An empty optional means the computer lacks this address
// family or its loopback address, while a port already in use is a failure.
Result<std::optional<Socket>> Socket::listen_loopback(Loopback loopback, int port, int backlog) {
  const bool v6 = loopback == Loopback::V6;
  auto handle = open_socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (!handle) return fail(handle.error());
  if (!*handle) return std::optional<Socket>();
  const SOCKET socket = (**handle)->socket;
  // Not SO_REUSEADDR: on Windows it would let another program bind the same port, and it makes
  // the exclusive option fail.
  const BOOL yes = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  if (v6) {
    // Keeps the IPv6 socket to IPv6 alone, so that an IPv4 listener can hold the same port number
    // beside it.
    const DWORD only = 1;
    setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&only), sizeof only);
  }
  const SocketAddress address = loopback_address(loopback, port);
  if (bind(socket, address.get(), address.length) != 0) {
    // ::1 is no address of this computer.
    if (v6 && WSAGetLastError() == WSAEADDRNOTAVAIL) return std::optional<Socket>();
    return fail(last_socket_error_text());
  }
  if (listen(socket, backlog) != 0) return fail(last_socket_error_text());
  return std::optional<Socket>(Socket(std::move(**handle)));
}

int Socket::port() const { return bound_port(handle_->socket); }

// Takes one waiting connection without blocking; an empty optional means none is waiting.
Result<std::optional<Socket>> Socket::accept() const {
  for (;;) {
    const SOCKET accepted = ::accept(handle_->socket, nullptr, nullptr);
    if (accepted != INVALID_SOCKET) {
      // Owned at once, so that a failure on the next lines closes the connection.
      SocketHandlePtr handle(new SocketHandle{accepted});
      u_long non_blocking = 1;
      if (ioctlsocket(accepted, FIONBIO, &non_blocking) != 0) return fail(last_socket_error_text());
      return std::optional<Socket>(Socket(std::move(handle)));
    }
    const int error = WSAGetLastError();
    // A connection that was reset while it waited is simply gone.
    if (error == WSAECONNRESET) continue;
    if (error == WSAEWOULDBLOCK) return std::optional<Socket>();
    return fail(last_socket_error_text());
  }
}

// A count above 0 is data, a count of 0 for a non-empty buffer means the peer has finished
// sending, and an empty optional means nothing has arrived yet.
Result<std::optional<std::size_t>> Socket::receive(char* buffer, std::size_t size) const {
  // recv takes an int, so a larger size is capped at its maximum instead of turning negative in
  // the cast.
  const int wanted = static_cast<int>(std::min<std::size_t>(size, std::numeric_limits<int>::max()));
  const int count = recv(handle_->socket, buffer, wanted, 0);
  if (count >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(count));
  if (WSAGetLastError() == WSAEWOULDBLOCK) return std::optional<std::size_t>();
  return fail(last_socket_error_text());
}

// Hands over as much as the system takes now, which may be less than `data`, so the caller has to
// send the rest. When the system can take nothing yet the answer is 0, not an error.
Result<std::size_t> Socket::send(std::string_view data) const {
  const int wanted = static_cast<int>(std::min<std::size_t>(data.size(), std::numeric_limits<int>::max()));
  const int count = ::send(handle_->socket, data.data(), wanted, 0);
  if (count >= 0) return static_cast<std::size_t>(count);
  if (WSAGetLastError() == WSAEWOULDBLOCK) return std::size_t{0};
  return fail(last_socket_error_text());
}

// The order is fixed: the socket must be bound before its port can be read, and the port must be
// known before the socket can connect to itself.
Result<Wakeup> Wakeup::make() {
  auto opened = open_socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (!opened) return fail(opened.error());
  if (!*opened) return fail(win32::error_text(WSAEAFNOSUPPORT));
  SocketHandlePtr handle = std::move(**opened);
  const SocketAddress any_port = loopback_address(Loopback::V4, 0);
  if (bind(handle->socket, any_port.get(), any_port.length) != 0) return fail(last_socket_error_text());
  // Connected to itself: what it sends comes back to it, and nothing from elsewhere does.
  const SocketAddress itself = loopback_address(Loopback::V4, bound_port(handle->socket));
  if (connect(handle->socket, itself.get(), itself.length) != 0) {
    return fail(last_socket_error_text());
  }
  return Wakeup(std::move(handle));
}

void Wakeup::wake() const {
  // Only the arrival counts, not the value: `wait` reads the bytes and drops them.
  const char byte = 1;
  ::send(handle_->socket, &byte, 1, 0);
}

// Sets `ready` on each interest and answers whether the wakeup fired. False covers both a timeout
// and a wait ended by other sockets, so the flags must be looked at as well. On failure the flags
// keep their earlier values.
Result<bool> wait(std::vector<Interest>& interests, const Wakeup& wakeup, std::chrono::milliseconds timeout) {
  std::vector<WSAPOLLFD> polled;
  polled.reserve(interests.size() + 1);
  // The wakeup takes slot 0, so interest i is found at polled[i + 1].
  polled.push_back({wakeup.handle().socket, POLLRDNORM, 0});
  for (const Interest& interest : interests) {
    polled.push_back(
        {interest.socket->handle().socket, static_cast<SHORT>(interest.write ? POLLWRNORM : POLLRDNORM), 0});
  }
  // A negative timeout would make WSAPoll wait without end, so it becomes 0; one too large for an
  // INT is capped.
  const auto milliseconds =
      std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, std::numeric_limits<INT>::max());
  const int count = WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), static_cast<INT>(milliseconds));
  if (count == SOCKET_ERROR) return fail(last_socket_error_text());
  // Errors and hang-ups count as ready too, so that the caller's next call on the socket brings
  // them out.
  for (std::size_t i = 0; i < interests.size(); ++i) interests[i].ready = count > 0 && polled[i + 1].revents != 0;
  if (count <= 0 || polled[0].revents == 0) return false;
  char drained[64];
  // Reads until the non-blocking socket has nothing left, so that several wakes merge into one and
  // an old one does not end the next wait at once.
  while (recv(wakeup.handle().socket, drained, sizeof drained, 0) > 0) {
  }
  return true;
}

}  // namespace platform::network
