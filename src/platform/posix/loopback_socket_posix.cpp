#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "common/system_error.h"
#include "platform/loopback_address.h"
#include "platform/loopback_socket.h"
#include "platform/posix/posix_fd.h"

namespace platform::network {

// A socket, or for a Wakeup the read end of a pipe with its write end beside it.
struct SocketHandle {
  UniqueFd fd;
  UniqueFd wake_fd;
};

void SocketHandleRelease::operator()(SocketHandle* handle) const noexcept { delete handle; }

namespace {

SocketHandlePtr handle_of(int fd) { return SocketHandlePtr(new SocketHandle{UniqueFd(fd), UniqueFd()}); }

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

Result<std::optional<Socket>> Socket::listen_loopback(Loopback loopback, int port, int backlog) {
  const bool v6 = loopback == Loopback::V6;
  SocketHandlePtr handle = handle_of(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // A system built or booted without IPv6.
  if (!handle->fd.valid() && errno == EAFNOSUPPORT) return std::optional<Socket>();
  if (!handle->fd.valid()) return fail(common::last_system_error_text());
  // Address reuse only lets a restarted listener take the port back from its own closing
  // connections; port reuse, which sharing needs, stays off.
  const int yes = 1;
  ::setsockopt(handle->fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (v6) ::setsockopt(handle->fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  const SocketAddress address = loopback_address(loopback, port);
  if (::bind(handle->fd.get(), address.get(), static_cast<socklen_t>(address.length)) != 0) {
    // IPv6 switched off for the loopback interface: ::1 is no address of this computer.
    if (v6 && errno == EADDRNOTAVAIL) return std::optional<Socket>();
    return fail(common::last_system_error_text());
  }
  if (::listen(handle->fd.get(), backlog) != 0) return fail(common::last_system_error_text());
  return std::optional<Socket>(Socket(std::move(handle)));
}

int Socket::port() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(handle_->fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

Result<std::optional<Socket>> Socket::accept() const {
  for (;;) {
    const int fd = ::accept4(handle_->fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return std::optional<Socket>(Socket(handle_of(fd)));
    // A connection that was reset while it waited is simply gone.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (would_block(errno)) return std::optional<Socket>();
    return fail(common::last_system_error_text());
  }
}

Result<std::optional<std::size_t>> Socket::receive(char* buffer, std::size_t size) const {
  for (;;) {
    const ssize_t count = ::recv(handle_->fd.get(), buffer, size, 0);
    if (count >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(count));
    if (errno == EINTR) continue;
    if (would_block(errno)) return std::optional<std::size_t>();
    return fail(common::last_system_error_text());
  }
}

Result<std::size_t> Socket::send(std::string_view data) const {
  for (;;) {
    // A peer that has gone answers EPIPE here rather than killing the process.
    const ssize_t count = ::send(handle_->fd.get(), data.data(), data.size(), MSG_NOSIGNAL);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    if (would_block(errno)) return std::size_t{0};
    return fail(common::last_system_error_text());
  }
}

Result<Wakeup> Wakeup::make() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return fail(common::last_system_error_text());
  return Wakeup(SocketHandlePtr(new SocketHandle{UniqueFd(ends[0]), UniqueFd(ends[1])}));
}

void Wakeup::wake() const {
  const char byte = 1;
  // A full pipe already holds a wake.
  [[maybe_unused]] const ssize_t written = ::write(handle_->wake_fd.get(), &byte, 1);
}

Result<bool> wait(std::vector<Interest>& interests, const Wakeup& wakeup, std::chrono::milliseconds timeout) {
  std::vector<pollfd> polled;
  polled.reserve(interests.size() + 1);
  polled.push_back({wakeup.handle().fd.get(), POLLIN, 0});
  for (const Interest& interest : interests) {
    polled.push_back({interest.socket->handle().fd.get(), static_cast<short>(interest.write ? POLLOUT : POLLIN), 0});
  }
  const auto milliseconds =
      std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, std::numeric_limits<int>::max());
  const int count = ::poll(polled.data(), polled.size(), static_cast<int>(milliseconds));
  if (count < 0 && errno != EINTR) return fail(common::last_system_error_text());
  for (std::size_t i = 0; i < interests.size(); ++i) interests[i].ready = count > 0 && polled[i + 1].revents != 0;
  if (count <= 0 || polled[0].revents == 0) return false;
  char drained[64];
  while (::read(wakeup.handle().fd.get(), drained, sizeof drained) > 0) {
  }
  return true;
}

}  // namespace platform::network
