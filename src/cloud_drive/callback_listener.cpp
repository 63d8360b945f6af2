#include "cloud_drive/callback_listener.h"

#include <algorithm>
#include <utility>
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

// The other pages the redirect may get: the success page's frame around another message.
std::string page_saying(std::string_view message) {
  std::string page(kSuccessPage);
  const std::string_view said = "Google Drive connected! You can close this tab.";
  page.replace(page.find(said), said.size(), message);
  return page;
}

std::string html_escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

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

std::string failure_page(std::string_view failure) {
  return response(500, "text/html; charset=utf-8",
                  page_saying("Google Drive could not be connected: " + html_escaped(failure) +
                              "<br>You can close this tab and try again from the settings."));
}

// One connection from its acceptance to the end of its answer.
struct Connection {
  network::Socket socket;
  Clock::time_point deadline;
  std::string received = {};
  std::optional<std::string> answer = {};  // once the head is complete: what is still to be sent
  bool awaits_outcome = false;             // the redirect, answered once the sign-in has ended
  bool done = false;

  // Sends what the connection takes now of the answer; done once it is all sent or broke.
  void send_answer() {
    auto sent = socket.send(*answer);
    if (sent) answer->erase(0, *sent);
    done = !sent || answer->empty();
  }
  // Gives the redirect its answer, with the usual deadline to take it.
  void tell(std::string page, Clock::time_point now, std::chrono::milliseconds deadline_after) {
    awaits_outcome = false;
    answer = std::move(page);
    deadline = now + deadline_after;
    send_answer();
  }
};

}  // namespace

CallbackListener::CallbackListener(std::string state, ListenerLimits limits, std::vector<network::Socket> sockets,
                                   network::Wakeup wakeup)
    : state_(std::move(state)), limits_(limits), sockets_(std::move(sockets)), wakeup_(std::move(wakeup)) {}

Result<std::unique_ptr<CallbackListener>> CallbackListener::open(int port, std::string state, ListenerLimits limits) {
  auto sockets = network::listen_localhost(port, kBacklog);
  if (!sockets) return fail(sockets.error());
  auto wakeup = network::Wakeup::make();
  if (!wakeup) return fail(wakeup.error());
  std::unique_ptr<CallbackListener> listener(
      new CallbackListener(std::move(state), limits, std::move(*sockets), std::move(*wakeup)));
  listener->thread_ = std::thread([self = listener.get()] { self->serve(); });
  return listener;
}

CallbackListener::~CallbackListener() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wakeup_.wake();
  thread_.join();
}

std::optional<std::string> CallbackListener::answer(std::string_view head) {
  const auto line = read_request_line(head);
  if (!line) return response(400);
  std::lock_guard lock(mutex_);
  if (callback_ || line->method != "GET" || line->path != "/callback" || form_value(line->query, "state") != state_) {
    return response(404);
  }
  auto code = form_value(line->query, "code");
  callback_ = code ? Callback{Callback::Kind::Code, std::move(*code)} : Callback{Callback::Kind::NoCode, {}};
  arrived_.notify_all();
  // A refused consent ends the sign-in here: the browser is told so at once.
  if (!code) return failure_page(kNoAuthorizationCode);
  return std::nullopt;
}

void CallbackListener::tell_outcome(const std::optional<std::string>& failure) {
  {
    std::lock_guard lock(mutex_);
    outcome_page_ = failure ? failure_page(*failure) : response(200, "text/html; charset=utf-8", kSuccessPage);
  }
  wakeup_.wake();
}

void CallbackListener::serve() {
  // What the redirect is told when the sign-in has not ended in time, or ends without a word.
  const std::string still_running = response(
      202, "text/html; charset=utf-8",
      page_saying(
          "Signing in to Google Drive&hellip; Zemrath Tovimark shows whether it succeeded. You can close this tab."));
  std::vector<Connection> connections;
  std::vector<network::Interest> interests;
  std::vector<std::size_t> polled;  // the connection of each interest before the listening ones
  Clock::time_point accept_rest_until{};
  std::string failure;
  for (;;) {
    const auto now = Clock::now();
    for (Connection& connection : connections) {
      if (connection.awaits_outcome && connection.deadline <= now)
        connection.tell(still_running, now, limits_.deadline);
    }
    std::erase_if(connections,
                  [&](const Connection& connection) { return connection.done || connection.deadline <= now; });
    const bool accepting = connections.size() < limits_.connections && accept_rest_until <= now;
    interests.clear();
    polled.clear();
    auto next_event = now + std::chrono::hours(1);
    for (std::size_t i = 0; i < connections.size(); ++i) {
      next_event = std::min(next_event, connections[i].deadline);
      // What more the redirect sends is not read while it waits for the outcome.
      if (connections[i].awaits_outcome) continue;
      interests.push_back({&connections[i].socket, connections[i].answer.has_value()});
      polled.push_back(i);
    }
    const std::size_t first_listening = interests.size();
    if (accepting) {
      for (const network::Socket& socket : sockets_) interests.push_back({&socket});
    }
    if (!accepting && accept_rest_until > now) next_event = std::min(next_event, accept_rest_until);

    auto woken = network::wait(interests, wakeup_, std::chrono::ceil<std::chrono::milliseconds>(next_event - now));
    if (!woken) {
      failure = woken.error().text;
      break;
    }
    if (*woken) {
      std::unique_lock lock(mutex_);
      const bool stopping = stopping_;
      const std::optional<std::string> outcome = std::exchange(outcome_page_, std::nullopt);
      lock.unlock();
      for (Connection& connection : connections) {
        if (connection.awaits_outcome && (outcome || stopping))
          connection.tell(outcome.value_or(still_running), Clock::now(), limits_.deadline);
      }
      if (stopping) {
        // What was answered goes out before its connection closes (the socket's buffer takes a
        // whole answer at once).
        for (Connection& connection : connections) {
          if (connection.answer && !connection.done) connection.send_answer();
        }
        return;
      }
      continue;
    }

    char buffer[4096];
    for (std::size_t i = 0; i < first_listening; ++i) {
      if (!interests[i].ready) continue;
      Connection& connection = connections[polled[i]];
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
        if (!connection.answer) {
          connection.awaits_outcome = true;
          connection.deadline = Clock::now() + limits_.outcome;
        }
      } else if (connection.received.size() > kMaxHeadBytes) {
        connection.answer = response(431);
      }
      // At once: the answer must be out before a stop that follows soon.
      if (connection.answer) connection.send_answer();
    }
    for (std::size_t i = first_listening; i < interests.size(); ++i) {
      if (!interests[i].ready) continue;
      while (connections.size() < limits_.connections) {
        auto accepted = interests[i].socket->accept();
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
  if (serving_ended_)
    return Callback{Callback::Kind::Failed, "the listener stopped accepting connections: " + *serving_ended_};
  return Callback{Callback::Kind::TimedOut, {}};
}

}  // namespace cloud_drive
