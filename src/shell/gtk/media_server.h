// The loopback HTTP server that streams local videos and sounds to the web view's media player,
// which plays only http(s), file, data and blob addresses. It serves what the asset scheme
// serves, under a secret path prefix that only our pages learn, on 127.0.0.1, one request per
// connection. Any local user can connect, so it holds a bounded number of connections and
// closes those whose request does not arrive in time.
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace shell::gtk {

class MediaServer {
 public:
  // Listens on an ephemeral port of 127.0.0.1, answering on the main loop; fails with a
  // description when no port can be had.
  static Result<std::unique_ptr<MediaServer>> start();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;
  ~MediaServer();

  // "http://127.0.0.1:<port>/<secret>/": followed by a URI-encoded path, the address of that file.
  const std::string& base() const { return base_; }

 private:
  struct Connection;

  MediaServer(SoupServer* server, GSocketService* listener, std::string secret, std::string base);
  static gboolean on_incoming(GSocketService*, GSocketConnection* stream, GObject*, gpointer self);
  static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self);
  static void on_request_read(SoupServer*, SoupServerMessage* message, gpointer self);

  SoupServer* server_;
  GSocketService* listener_;
  std::string secret_;  // the first path segment every request must carry
  std::string base_;
  std::vector<std::unique_ptr<Connection>> connections_;  // those handed to the server, until closed
  std::uint64_t connections_opened_ = 0;
};

}  // namespace shell::gtk
