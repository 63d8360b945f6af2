#include "cloud_drive/callback_listener.h"

#include <httplib.h>

#include "platform/exclusive_port.h"

namespace cloud_drive {
namespace {

constexpr std::string_view kSuccessPage =
    "<html><body style='background:#1a1a2e;color:#e0e0e0;display:flex;align-items:center;justify-content:center;"
    "height:100vh;font-family:sans-serif'><div style='text-align:center'><h2>Zemrath Tovimark</h2><p>Google Drive "
    "connected! You can close this tab.</p></div></body></html>";

}  // namespace

CallbackListener::CallbackListener(std::string state) : state_(std::move(state)), server_(std::make_unique<httplib::Server>()) {}

Result<std::unique_ptr<CallbackListener>> CallbackListener::open(int port, std::string state) {
  std::unique_ptr<CallbackListener> listener(new CallbackListener(std::move(state)));
  httplib::Server& server = *listener->server_;
  // A browser's idle keep-alive connection must not hold the listener's close.
  server.set_keep_alive_max_count(1);
  platform::network::use_exclusive_port(server);
  server.set_read_timeout(5, 0);
  server.Get("/callback", [self = listener.get()](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(self->mutex_);
    if (self->callback_ || !request.has_param("state") || request.get_param_value("state") != self->state_) {
      response.status = 404;
      return;
    }
    if (request.has_param("code")) {
      self->callback_ = Callback{Callback::Kind::Code, request.get_param_value("code")};
      response.status = 200;
      response.set_content(std::string(kSuccessPage), "text/html; charset=utf-8");
    } else {
      self->callback_ = Callback{Callback::Kind::NoCode, {}};
      response.status = 500;
    }
    self->arrived_.notify_all();
  });

  platform::network::clear_socket_error();
  if (!server.bind_to_port("127.0.0.1", port)) return fail(platform::network::last_socket_error_text("the port cannot be bound"));
  listener->thread_ = std::thread([self = listener.get()] {
    self->server_->listen_after_bind();
    std::lock_guard lock(self->mutex_);
    self->serving_ended_ = true;
    self->arrived_.notify_all();
  });
  return listener;
}

CallbackListener::~CallbackListener() {
  if (!thread_.joinable()) return;
  // A stop before the accept loop runs would be lost.
  while (!server_->is_running()) {
    {
      std::lock_guard lock(mutex_);
      if (serving_ended_) break;
    }
    std::this_thread::yield();
  }
  server_->stop();
  thread_.join();
}

Callback CallbackListener::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, limit, [this] { return callback_.has_value() || serving_ended_; });
  if (callback_) return *callback_;
  if (serving_ended_) return Callback{Callback::Kind::Failed, "the listener stopped accepting connections"};
  return Callback{Callback::Kind::TimedOut, {}};
}

}  // namespace cloud_drive
