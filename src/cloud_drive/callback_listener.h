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
#include <vector>

#include "common/result.h"
#include "platform/loopback_socket.h"

namespace cloud_drive {

// Why a redirect without a code (the consent refused) ends the sign-in.
inline constexpr const char* kNoAuthorizationCode = "No authorization code in callback";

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
  // How long the browser's redirect waits for the sign-in's outcome (the exchange and the save,
  // themselves bounded) before its page says that the program will show it.
  std::chrono::milliseconds outcome = std::chrono::seconds(90);
};

class CallbackListener {
 public:
  // Listens on `port` of both loopback addresses (the browser may take either for localhost)
  // from the moment it answers; fails with the socket layer's text.
  static Result<std::unique_ptr<CallbackListener>> open(int port, std::string state, ListenerLimits limits = {});
  CallbackListener(const CallbackListener&) = delete;
  CallbackListener& operator=(const CallbackListener&) = delete;
  // Stops serving and frees the port.
  ~CallbackListener();

  // Waits up to `limit` for GET /callback carrying the expected state. Every other request
  // (another path or method, a wrong or missing state) is answered 404 and the wait goes on.
  // The redirect without a code is answered with an empty 500 at once; the one with a code
  // waits for `tell_outcome` (or the outcome limit, or the listener's end).
  Callback wait(std::chrono::milliseconds limit);

  // Answers the redirect: the success page when `failure` is none, else a page with its text.
  void tell_outcome(const std::optional<std::string>& failure);

 private:
  CallbackListener(std::string state, ListenerLimits limits, std::vector<platform::network::Socket> sockets,
                   platform::network::Wakeup wakeup);
  // The accept and answer loop, on `thread_` until the stop.
  void serve();
  // The whole answer to the request head `head`; none for the redirect with a code, which
  // waits for the outcome.
  std::optional<std::string> answer(std::string_view head);

  const std::string state_;
  const ListenerLimits limits_;
  std::vector<platform::network::Socket> sockets_;
  platform::network::Wakeup wakeup_;  // for the stop and for the outcome
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<Callback> callback_;
  std::optional<std::string> outcome_page_;  // the redirect's answer, once the sign-in has ended
  bool stopping_ = false;
  std::optional<std::string> serving_ended_;  // why the loop ended on its own
};

}  // namespace cloud_drive
