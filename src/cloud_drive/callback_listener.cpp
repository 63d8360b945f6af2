#include "cloud_drive/callback_listener.h"

#include <algorithm>
#include <vector>

#include "cloud_drive/callback_request.h"
#include "host/http_status.h"

namespace cloud_drive {
namespace {

namespace network = platform::network;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kSuccessPage =
    "<html><body style='background:#1a1a2e;color:#e0e0e0;display:flex;align-items:center;justify-content:center;"
    "height:100vh;font-family:sans-serif'><div style='text-align:center'><h2>Zemrath Tovimark</h2><p>Google Drive "
    "connected! You can close this tab.</p></div></body></html>";

// Connections wait here while every slot is taken; a burst is not refused outright.
constexpr int kBacklog = 128;
// A browser's request head is a few hundred bytes.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// How long accepting rests after a connection could not be taken (no descriptor was free).
constexpr auto kAcceptRest = std::chrono::milliseconds(100);

std::string response(long status, std::string_view content_type = {}, std::string_view body = {}) {
  std::string text = "HTTP/1.1 " + host::status_line(status) + "\r\n";
  if (!content_type.empty()) text += "Content-Type: " + std::string(content_type) + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  text += body;
  return text;
}

// One connection from its acceptance to the end of its answer.
struct Connection {
  network::Socket socket;
  Clock::time_point deadline;
  std::string received = {};
  std::optional<std::string> answer = {};  // once the head is complete: what is still to be sent
  bool done = false;

  // Sends what the connection takes now of the answer; done once it is all sent or broke.
  void send_answer() {
    auto sent = socket.send(*answer);
    if (sent) answer->erase(0, *sent);
    done = !sent || answer->empty();
  }
};

}  // namespace

CallbackListener::CallbackListener(std::string state, ListenerLimits limits, network::Socket socket, network::Wakeup stop)
    : state_(std::move(state)), limits_(limits), socket_(std::move(socket)), stop_(std::move(stop)) {}

Result<std::unique_ptr<CallbackListener>> CallbackListener::open(int port, std::string state, ListenerLimits limits) {
  auto socket = network::Socket::listen_loopback(port, kBacklog);
  if (!socket) return fail(socket.error());
  auto stop = network::Wakeup::make();
  if (!stop) return fail(stop.error());
  std::unique_ptr<CallbackListener> listener(new CallbackListener(std::move(state), limits, std::move(*socket), std::move(*stop)));
  listener->thread_ = std::thread([self = listener.get()] { self->serve(); });
  return listener;
}

CallbackListener::~CallbackListener() {
  stop_.wake();
  thread_.join();
}

std::string CallbackListener::answer(std::string_view head) {
  const auto line = read_request_line(head);
  if (!line) return response(400);
  std::lock_guard lock(mutex_);
  if (callback_ || line->method != "GET" || line->path != "/callback" || form_value(line->query, "state") != state_) {
    return response(404);
  }
  auto code = form_value(line->query, "code");
  callback_ = code ? Callback{Callback::Kind::Code, std::move(*code)} : Callback{Callback::Kind::NoCode, {}};
  arrived_.notify_all();
  return code ? response(200, "text/html; charset=utf-8", kSuccessPage) : response(500);
}

void CallbackListener::serve() {
  std::vector<Connection> connections;
  std::vector<network::Interest> interests;
  Clock::time_point accept_rest_until{};
  std::string failure;
  for (;;) {
    const auto now = Clock::now();
    std::erase_if(connections, [&](const Connection& connection) { return connection.done || connection.deadline <= now; });
    const bool accepting = connections.size() < limits_.connections && accept_rest_until <= now;
    interests.clear();
    auto next_event = now + std::chrono::hours(1);
    for (const Connection& connection : connections) {
      interests.push_back({&connection.socket, connection.answer.has_value()});
      next_event = std::min(next_event, connection.deadline);
    }
    if (accepting) interests.push_back({&socket_});
    if (!accepting && accept_rest_until > now) next_event = std::min(next_event, accept_rest_until);

    auto woken = network::wait(interests, stop_, std::chrono::ceil<std::chrono::milliseconds>(next_event - now));
    if (!woken) {
      failure = woken.error();
      break;
    }
    if (*woken) {
      // Stopped: what was answered goes out before its connection closes (the socket's buffer
      // takes a whole answer at once).
      for (Connection& connection : connections) {
        if (connection.answer) connection.send_answer();
      }
      return;
    }

    char buffer[4096];
    for (std::size_t i = 0; i < connections.size(); ++i) {
      if (!interests[i].ready) continue;
      Connection& connection = connections[i];
      if (connection.answer) {
        connection.send_answer();
        continue;
      }
      auto received = connection.socket.receive(buffer, sizeof buffer);
      if (!received || (*received && **received == 0)) {
        connection.done = true;  // broken, or closed before its head was complete
        continue;
      }
      if (!*received) continue;
      connection.received.append(buffer, **received);
      if (const auto length = request_head_length(connection.received)) {
        connection.answer = answer(std::string_view(connection.received).substr(0, *length));
      } else if (connection.received.size() > kMaxHeadBytes) {
        connection.answer = response(431);
      }
      // At once: the redirect's answer must be out before the stop that its arrival brings on.
      if (connection.answer) connection.send_answer();
    }
    if (accepting && interests.back().ready) {
      while (connections.size() < limits_.connections) {
        auto accepted = socket_.accept();
        if (!accepted) {
          accept_rest_until = Clock::now() + kAcceptRest;
          break;
        }
        if (!*accepted) break;
        connections.push_back({std::move(**accepted), Clock::now() + limits_.deadline});
      }
    }
  }
  std::lock_guard lock(mutex_);
  serving_ended_ = std::move(failure);
  arrived_.notify_all();
}

Callback CallbackListener::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, limit, [this] { return callback_.has_value() || serving_ended_.has_value(); });
  if (callback_) return *callback_;
  if (serving_ended_) return Callback{Callback::Kind::Failed, "the listener stopped accepting connections: " + *serving_ended_};
  return Callback{Callback::Kind::TimedOut, {}};
}

}  // namespace cloud_drive
