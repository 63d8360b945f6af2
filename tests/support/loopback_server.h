// An HTTP server on 127.0.0.1 with an ephemeral port, serving the routes a test gives it for
// the test's lifetime.
#pragma once

#include <httplib.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <functional>
#include <string>
#include <thread>

namespace test_support {

class LoopbackServer {
 public:
  // `routes` registers the handlers; they must be in place before the first request.
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    server_.set_keep_alive_timeout(1);  // an idle client connection must not hold the stop
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from the bind on; requests wait in its queue until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    while (!server_.is_running()) std::this_thread::yield();  // a stop before the loop starts is lost
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port that nothing listens on: bound for a moment, never listened on, closed.
inline int closed_loopback_port() {
#ifdef _WIN32
  // Winsock is started by httplib's header, for the whole program.
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
  int length = sizeof(sockaddr_in);
#else
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  socklen_t length = sizeof(sockaddr_in);
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
#ifdef _WIN32
  closesocket(probe);
#else
  close(probe);
#endif
  return ntohs(address.sin_port);
}

}  // namespace test_support
