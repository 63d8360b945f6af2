// The loopback listener that takes the browser's redirect at the end of a sign-in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/result.h"
#include "platform/loopback_socket.h"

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

// What one connection may take of the listener. Other local programs can connect too: a
// connection that is slow or silent is closed at its deadline, and the slots it held go to the
// next ones waiting, so that a few of them cannot keep the browser's redirect out.
struct ListenerLimits {
  // From its acceptance to the end of its answer: the whole request head comes within it.
  std::chrono::milliseconds deadline = std::chrono::seconds(10);
  // Connections served at once; more wait in the listen queue.
  std::size_t connections = 256;
};

class CallbackListener {
 public:
  // Listens on 127.0.0.1:`port` from the moment it answers; fails with the socket layer's text.
  static Result<std::unique_ptr<CallbackListener>> open(int port, std::string state, ListenerLimits limits = {});
  CallbackListener(const CallbackListener&) = delete;
  CallbackListener& operator=(const CallbackListener&) = delete;
  // Stops serving and frees the port.
  ~CallbackListener();

  // Waits up to `limit` for GET /callback carrying the expected state. Every other request
  // (another path or method, a wrong or missing state) is answered 404 and the wait goes on.
  // The redirect itself is answered with the success page, or with an empty 500 without a code.
  Callback wait(std::chrono::milliseconds limit);

 private:
  CallbackListener(std::string state, ListenerLimits limits, platform::network::Socket socket, platform::network::Wakeup stop);
  // The accept and answer loop, on `thread_` until the stop.
  void serve();
  // The whole answer to the request head `head`.
  std::string answer(std::string_view head);

  const std::string state_;
  const ListenerLimits limits_;
  platform::network::Socket socket_;
  platform::network::Wakeup stop_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<Callback> callback_;
  std::optional<std::string> serving_ended_;  // why the loop ended on its own
};

}  // namespace cloud_drive
