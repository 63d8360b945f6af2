// A local report endpoint for the upload tests, served by cpp-httplib on 127.0.0.1.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace host_test {

// Answers every POST to /reports with `status`, after running `during` (if set) with the
// request's body, and keeps the requests it saw.
class ReportServer {
 public:
  explicit ReportServer(int status, std::function<void(const std::string& body)> during = {})
      : server_([this, status, during](httplib::Server& server) {
          server.Post("/reports", [this, status, during](const httplib::Request& request, httplib::Response& response) {
            {
              std::lock_guard lock(mutex_);
              bodies_.push_back(request.body);
              content_types_.push_back(request.get_header_value("Content-Type"));
            }
            if (during) during(request.body);
            response.status = status;
          });
        }) {}
  std::string url() const { return server_.url("/reports"); }
  std::vector<std::string> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> content_types() {
    std::lock_guard lock(mutex_);
    return content_types_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> bodies_, content_types_;
  test_support::LoopbackServer server_;
};

}  // namespace host_test
