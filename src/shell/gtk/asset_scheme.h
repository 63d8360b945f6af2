// The asset scheme: local image, video and sound files for the application's own pages, with
// byte ranges so that videos can seek.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace shell::gtk {

// Whether the page in a web view may load local files; asked on the main thread.
using AssetViewCheck = std::function<bool(WebKitWebView* view)>;

// Registers the asset scheme on `web_context` as secure and CORS-enabled. Requests from views that
// `may_load` refuses, and requests for anything but an existing image, video or sound file,
// are answered 403 or 404 with no content. Main thread, once per context.
void register_asset_scheme(WebKitWebContext* web_context, AssetViewCheck may_load);

}  // namespace shell::gtk
