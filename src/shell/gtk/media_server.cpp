#include "shell/gtk/media_server.h"

#include <optional>
#include <algorithm>
#include <string_view>

#include "shell/app_origin.h"
#include "shell/gtk/main_loop.h"
#include "shell/posix/media_answer.h"
#include "shell/random_secret.h"

namespace shell::gtk {
namespace {

// The player keeps a few connections per video; a local client holding more is refused.
constexpr std::size_t max_open_connections = 32;
// A request must have arrived whole this long after its connection opened; the player sends
// each at once.
constexpr guint request_wait_seconds = 10;
// Tells, on a connection's remote address, which of our connections a message came over.
constexpr const char* serial_key = "fm-media-connection";

// Ends a connection without a word; the server's own reads and writes then fail and let it go.
void hang_up(GSocketConnection* stream) { g_io_stream_close(G_IO_STREAM(stream), nullptr, nullptr); }

void set_headers(SoupServerMessage* message, const HeaderList& headers) {
  SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : headers) soup_message_headers_replace(response, name.c_str(), value.c_str());
}

void answer_without_content(SoupServerMessage* message, guint status) {
  set_headers(message, refusal_headers(app_origin));
  soup_server_message_set_status(message, status, nullptr);
}

// The slice of `file` mapped into memory: pages are read as the answer is written, not before.
GBytes* mapped_slice(int file, ByteSlice slice) {
  GMappedFile* mapped = g_mapped_file_new_from_fd(file, FALSE, nullptr);
  if (mapped == nullptr) return nullptr;
  GBytes* slice_bytes = nullptr;
  if (g_mapped_file_get_length(mapped) >= slice.offset + slice.length) {
    GBytes* whole = g_mapped_file_get_bytes(mapped);
    slice_bytes = g_bytes_new_from_bytes(whole, slice.offset, slice.length);
    g_bytes_unref(whole);
  }
  g_mapped_file_unref(mapped);
  return slice_bytes;
}

}  // namespace

struct MediaServer::Connection {
  std::uint64_t serial;
  GSocketConnection* stream;  // a reference of our own: the stream says when it was closed
  guint request_timer = 0;

  Connection(std::uint64_t number, GSocketConnection* accepted)
      : serial(number), stream(G_SOCKET_CONNECTION(g_object_ref(accepted))) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    stop_timer();
    g_object_unref(stream);
  }
  void stop_timer() {
    if (request_timer != 0) g_source_remove(request_timer);
    request_timer = 0;
  }
};

Result<std::unique_ptr<MediaServer>> MediaServer::start() {
  // Connections are accepted here rather than by the server, so that those beyond the cap are
  // closed before the server spends anything on them.
  GSocketService* listener = g_socket_service_new();
  // A burst of connections waits in the queue to be refused, not in the network's retry timers
  // (GLib's default queue holds 10).
  g_socket_listener_set_backlog(G_SOCKET_LISTENER(listener), 128);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const gboolean listening = g_socket_listener_add_address(G_SOCKET_LISTENER(listener), address, G_SOCKET_TYPE_STREAM,
                                                           G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    g_object_unref(listener);
    return fail("cannot listen on 127.0.0.1: " + message);
  }
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  std::string secret = random_secret();
  std::string base = "http://127.0.0.1:" + std::to_string(port) + "/" + secret + "/";
  SoupServer* server = soup_server_new("server-header", nullptr, nullptr);
  std::unique_ptr<MediaServer> media(new MediaServer(server, listener, std::move(secret), std::move(base)));
  soup_server_add_handler(server, nullptr, on_request, media.get(), nullptr);
  g_signal_connect(server, "request-read", G_CALLBACK(on_request_read), media.get());
  g_signal_connect(listener, "incoming", G_CALLBACK(on_incoming), media.get());
  g_socket_service_start(listener);
  return media;
}

MediaServer::MediaServer(SoupServer* server, GSocketService* listener, std::string secret, std::string base)
    : server_(server), listener_(listener), secret_(std::move(secret)), base_(std::move(base)) {}

MediaServer::~MediaServer() {
  g_signal_handlers_disconnect_by_data(listener_, this);
  g_signal_handlers_disconnect_by_data(server_, this);
  g_socket_service_stop(listener_);
  g_socket_listener_close(G_SOCKET_LISTENER(listener_));
  g_object_unref(listener_);
  for (const auto& connection : connections_) hang_up(connection->stream);
  connections_.clear();
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

gboolean MediaServer::on_incoming(GSocketService*, GSocketConnection* stream, GObject*, gpointer self) {
  guarded([&] {
    auto* media = static_cast<MediaServer*>(self);
    std::erase_if(media->connections_,
                  [](const auto& connection) { return g_io_stream_is_closed(G_IO_STREAM(connection->stream)); });
    GSocketAddress* local = g_socket_connection_get_local_address(stream, nullptr);
    GSocketAddress* remote = g_socket_connection_get_remote_address(stream, nullptr);
    if (media->connections_.size() < max_open_connections && local != nullptr && remote != nullptr) {
      auto connection = std::make_unique<Connection>(++media->connections_opened_, stream);
      g_object_set_data(G_OBJECT(remote), serial_key, GSIZE_TO_POINTER(connection->serial));
      // The connection's record outlives its timer: the timer goes with the record.
      connection->request_timer = g_timeout_add_seconds(
          request_wait_seconds,
          [](gpointer late) {
            auto* connection = static_cast<Connection*>(late);
            connection->request_timer = 0;
            hang_up(connection->stream);
            return G_SOURCE_REMOVE;
          },
          connection.get());
      soup_server_accept_iostream(media->server_, G_IO_STREAM(stream), local, remote, nullptr);
      media->connections_.push_back(std::move(connection));
    } else {
      hang_up(stream);  // refused before anything is read from it
    }
    if (local != nullptr) g_object_unref(local);
    if (remote != nullptr) g_object_unref(remote);
  });
  return TRUE;
}

// A request arrived whole: its answer may take as long as the player takes to read it.
void MediaServer::on_request_read(SoupServer*, SoupServerMessage* message, gpointer self) {
  guarded([&] {
    auto* media = static_cast<MediaServer*>(self);
    GSocketAddress* remote = soup_server_message_get_remote_address(message);
    if (remote == nullptr) return;
    const std::uint64_t serial = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(remote), serial_key));
    for (const auto& connection : media->connections_) {
      if (connection->serial == serial) connection->stop_timer();
    }
  });
}

void MediaServer::on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
  guarded([&] {
    const auto* media = static_cast<MediaServer*>(self);
    const std::string_view method = soup_server_message_get_method(message);
    const std::string prefix = "/" + media->secret_ + "/";
    const std::string_view raw_path = g_uri_get_path(soup_server_message_get_uri(message));
    if (!raw_path.starts_with(prefix)) {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
      return;
    }
    if (method == "OPTIONS") {  // a preflight for a ranged fetch
      set_headers(message, {{"Access-Control-Allow-Methods", "GET, HEAD"}, {"Access-Control-Allow-Headers", "Range"}});
      answer_without_content(message, SOUP_STATUS_NO_CONTENT);
      return;
    }
    if (method != "GET" && method != "HEAD") {
      answer_without_content(message, SOUP_STATUS_METHOD_NOT_ALLOWED);
      return;
    }
    const auto path = decode_media_path(raw_path.substr(prefix.size()));
    if (!path) {
      answer_without_content(message, SOUP_STATUS_NOT_FOUND);
      return;
    }
    const char* range = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Range");
    MediaAnswer answer = answer_media_request(
        *path, range != nullptr ? std::optional<std::string_view>(range) : std::nullopt, app_origin);
    if (answer.file.valid() && answer.slice.length > 0 && method == "GET") {
      GBytes* bytes = mapped_slice(answer.file.get(), answer.slice);
      if (bytes == nullptr) {  // the file shrank or cannot be mapped since it was opened
        answer_without_content(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
        return;
      }
      soup_message_body_append_bytes(soup_server_message_get_response_body(message), bytes);
      g_bytes_unref(bytes);
    }
    set_headers(message, answer.headers);
    soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
  });
}

}  // namespace shell::gtk
