// The loopback listener that takes the browser's redirect at the end of a sign-in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"

namespace httplib {
class Server;
}

namespace cloud_drive {

struct Callback {
  enum class Kind {
    Code,      // the redirect with this run's state and a code
    NoCode,    // the redirect with this run's state and no code (consent refused)
    TimedOut,  // nothing came in time
    Failed,    // the listener stopped accepting connections
  } kind;
  std::string detail;  // the code, or why the listener failed
};

class CallbackListener {
 public:
  // Listens on 127.0.0.1:`port` from the moment it answers; fails with the socket layer's text.
  static Result<std::unique_ptr<CallbackListener>> open(int port, std::string state);
  CallbackListener(const CallbackListener&) = delete;
  CallbackListener& operator=(const CallbackListener&) = delete;
  // Stops serving and frees the port.
  ~CallbackListener();

  // Waits up to `limit` for GET /callback carrying the expected state. Every other request
  // (another path or method, a wrong or missing state) is answered 404 and the wait goes on.
  // The redirect itself is answered with the success page, or with an empty 500 without a code.
  Callback wait(std::chrono::milliseconds limit);

 private:
  explicit CallbackListener(std::string state);

  std::string state_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<Callback> callback_;
  bool serving_ended_ = false;
};

}  // namespace cloud_drive
