// TCP sockets on this computer's loopback that never block: a listener whose port no other
// program can share, the connections it takes, and one wait over all of them, so that a single
// thread serves many connections and none of them can hold it up.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace platform::network {

// The system's socket; each system's half defines it and how it is released.
struct SocketHandle;
struct SocketHandleRelease {
  void operator()(SocketHandle* handle) const noexcept;
};
using SocketHandlePtr = std::unique_ptr<SocketHandle, SocketHandleRelease>;

// The two loopback addresses of this computer.
enum class Loopback { V4, V6 };  // 127.0.0.1, ::1

class Socket {
 public:
  // Listens on 127.0.0.1:`port` or [::1]:`port` (0: a free one), keeping up to `backlog`
  // connections waiting to be taken. No other socket can bind that address and port meanwhile,
  // not even one that asks to share it. None when this computer has no such address (IPv6
  // switched off); fails with the socket layer's text.
  static Result<std::optional<Socket>> listen_loopback(Loopback address, int port, int backlog);

  // The port it is bound to.
  int port() const;
  // The next waiting connection; none when none waits. Fails when one waits but cannot be
  // taken (no descriptor is free, for instance).
  Result<std::optional<Socket>> accept() const;
  // Up to `size` bytes that have arrived: 0 once the peer has closed, none while nothing has
  // arrived. Fails when the connection broke.
  Result<std::optional<std::size_t>> receive(char* buffer, std::size_t size) const;
  // Sends what the connection takes now of `data`; answers how many bytes.
  Result<std::size_t> send(std::string_view data) const;

  const SocketHandle& handle() const { return *handle_; }

 private:
  explicit Socket(SocketHandlePtr handle) : handle_(std::move(handle)) {}
  SocketHandlePtr handle_;
};

// Listens on `port` (0: one free on both) at each address a browser may go to for the name
// localhost: 127.0.0.1, and ::1 wherever this computer has it (where it has none, no one else
// can listen there either). Fails when either is taken, so that no other program receives what
// was meant for this one; the text names the IPv6 address when that one failed.
Result<std::vector<Socket>> listen_localhost(int port, int backlog);

// Ends a wait from another thread.
class Wakeup {
 public:
  static Result<Wakeup> make();
  // Any thread: the current or next wait returns woken.
  void wake() const;

  const SocketHandle& handle() const { return *handle_; }

 private:
  explicit Wakeup(SocketHandlePtr handle) : handle_(std::move(handle)) {}
  SocketHandlePtr handle_;
};

struct Interest {
  const Socket* socket;
  bool write = false;  // wait until it can be written rather than read
  bool ready = false;  // set by wait: readable or writable as asked, closed, or broken
};

// Waits until a socket of `interests` is ready, `wakeup` is woken, or `timeout` passes, and
// marks the ready ones. Answers true when woken (which takes the wake up). Fails with the
// socket layer's text.
Result<bool> wait(std::vector<Interest>& interests, const Wakeup& wakeup, std::chrono::milliseconds timeout);

}  // namespace platform::network
