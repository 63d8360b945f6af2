#include "shell/gtk/media_server.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string_view>

#include "shell/asset_request.h"
#include "shell/gtk/app_window.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

// 128 random bits as hexadecimal digits.
std::string random_secret() {
  std::random_device random;
  std::string secret;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    secret += part;
  }
  return secret;
}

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

Result<std::unique_ptr<MediaServer>> MediaServer::start() {
  SoupServer* server = soup_server_new("server-header", nullptr, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    g_object_unref(server);
    return fail("cannot listen on 127.0.0.1: " + message);
  }
  GSList* uris = soup_server_get_uris(server);
  const int port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  std::string secret = random_secret();
  std::string base = "http://127.0.0.1:" + std::to_string(port) + "/" + secret + "/";
  std::unique_ptr<MediaServer> media(new MediaServer(server, std::move(secret), std::move(base)));
  soup_server_add_handler(server, nullptr, on_request, media.get(), nullptr);
  return media;
}

MediaServer::MediaServer(SoupServer* server, std::string secret, std::string base)
    : server_(server), secret_(std::move(secret)), base_(std::move(base)) {}

MediaServer::~MediaServer() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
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
    MediaAnswer answer = answer_media_request(*path, range != nullptr ? std::optional<std::string_view>(range) : std::nullopt,
                                              app_origin);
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
