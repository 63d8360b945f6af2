// A local report endpoint for the upload tests, served by cpp-httplib on 127.0.0.1.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host_test {

// Answers every POST to /reports with `status`, after running `during` (if set), and keeps
// the requests it saw.
class ReportServer {
 public:
  explicit ReportServer(int status, std::function<void()> during = {}) {
    server_.Post("/reports", [this, status, during](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        bodies_.push_back(request.body);
        content_types_.push_back(request.get_header_value("Content-Type"));
      }
      if (during) during();
      response.status = status;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from the bind on; requests wait in its queue until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ReportServer() {
    while (!server_.is_running()) std::this_thread::yield();  // a stop before the loop starts is lost
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/reports"; }
  std::vector<std::string> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> content_types() {
    std::lock_guard lock(mutex_);
    return content_types_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> bodies_, content_types_;
};

}  // namespace host_test
