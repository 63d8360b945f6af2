// The app scheme: the application's own pages and their files, from the context's embedded
// assets, on the origin `app_origin`.
#pragma once

#include <webkit2/webkit2.h>

#include "context/app_context.h"

namespace shell::gtk {

// Registers the app scheme on `web_context` as secure and CORS-enabled. A request for anything
// but one of `context`'s assets on `app_origin` is answered "Not found"; a page gets the
// context's content security policy. `context` outlives the web context. Main thread, once per
// context.
void register_app_scheme(WebKitWebContext* web_context, const context::AppContext& context);

}  // namespace shell::gtk
