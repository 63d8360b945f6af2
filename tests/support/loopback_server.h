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

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// Serves `pieces` one after another under an announced length of `announced` bytes, pausing
// between them so that each reaches the client as a piece of its own; fewer bytes than
// announced cut the body short.
inline void serve_pieces(httplib::Response& response, std::vector<std::size_t> pieces, std::size_t announced) {
  response.set_content_provider(
      announced, "application/octet-stream",
      [pieces, index = std::size_t{0}](std::size_t, std::size_t, httplib::DataSink& sink) mutable {
        if (index == pieces.size()) return false;
        if (index > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string piece(pieces[index++], 'x');
        return sink.write(piece.data(), piece.size());
      });
}

// A loopback port that nothing listens on: bound for a moment, never listened on, closed.
inline int closed_loopback_port() {
#ifdef _WIN32
  // Winsock counts its starts; this one keeps it up for the rest of the program.
  WSADATA winsock;
  WSAStartup(MAKEWORD(2, 2), &winsock);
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
