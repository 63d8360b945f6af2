// The loopback HTTP server that streams local videos and sounds to the web view's media player,
// which plays only http(s), file, data and blob addresses. It serves what the asset scheme
// serves, under a secret path prefix that only our pages learn, on 127.0.0.1.
#pragma once

#include <libsoup/soup.h>

#include <memory>
#include <string>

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
  MediaServer(SoupServer* server, std::string secret, std::string base);
  static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self);

  SoupServer* server_;
  std::string secret_;  // the first path segment every request must carry
  std::string base_;
};

}  // namespace shell::gtk
