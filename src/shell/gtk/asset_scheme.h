// The asset scheme: local image, video and sound files for the application's own pages, with
// byte ranges. The web view's media player cannot read a custom scheme, so the scheme also tells
// the page where the loopback media server streams videos (`media_base_address`).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace shell::gtk {

// Whether the page in a web view may load local files; asked on the main thread.
using AssetViewCheck = std::function<bool(WebKitWebView* view)>;

// Answers, as text, the address under which the media server serves a URI-encoded path (404
// when there is none).
inline constexpr const char* media_base_address = "asset://localhost/media-base";

// Registers the asset scheme on `web_context` as secure and CORS-enabled. Requests from views that
// `may_load` refuses, and requests for anything but an existing image, video or sound file,
// are answered 403 or 404 with no content. `media_base` is what `media_base_address` answers
// (empty: no server). Main thread, once per context.
void register_asset_scheme(WebKitWebContext* web_context, AssetViewCheck may_load, std::string media_base);

}  // namespace shell::gtk
