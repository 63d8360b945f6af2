/*
 * Answers requests for local media made by the application's pages. A request passes the view
 * check, then the media base address, then the path parser, and what is left goes to the shared
 * media code, which picks status, headers and the slice of the file. Each of these ways out
 * replies through `finish`, and refusals carry an empty body. The settings live on the heap for as
 * long as the web context keeps the handler.
 */
#include "shell/gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "context/app_context.h"
#include "shell/app_origin.h"
#include "shell/gtk/file_slice_stream.h"
#include "shell/gtk/main_loop.h"
#include "shell/posix/media_answer.h"

namespace shell::gtk {
namespace {

// What the scheme's handler needs, owned by the web context.
struct AssetScheme {
  AssetViewCheck may_load;
  std::string media_base;
};

// Hands `stream` (or nothing) to the web view with `status` and `headers`; takes no reference.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, std::uint64_t length, int status,
            const HeaderList& headers) {
  // The response takes its own reference to the stream, which is why the callers release theirs
  // after this returns.
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    // WebKit keeps the content type of a response apart from its headers, so the value is set here
    // and also goes into the list below.
    if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Replies with an empty body instead of failing the request, so the page gets a real status such
// as 403 along with the refusal headers.
void refuse(WebKitURISchemeRequest* request, int status) {
  GInputStream* empty = g_memory_input_stream_new();
  finish(request, empty, 0, status, refusal_headers(app_origin));
  g_object_unref(empty);
}

void answer_media_base(WebKitURISchemeRequest* request, const std::string& base) {
  if (base.empty()) {
    refuse(request, 404);
    return;
  }
  // The bytes are copied, so the stream does not depend on `base` while WebKit reads it later.
  GBytes* bytes = g_bytes_new(base.data(), base.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish(request, stream, base.size(), 200,
         {{"Content-Type", "text/plain; charset=utf-8"},
          {"Content-Length", std::to_string(base.size())},
          {"Access-Control-Allow-Origin", app_origin}});
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The text belongs to the request's headers, so it is copied out. No value means that no range was
// asked for, which differs from an empty one.
std::optional<std::string> range_header_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = headers != nullptr ? soup_message_headers_get_one(headers, "Range") : nullptr;
  if (range == nullptr) return std::nullopt;
  return std::string(range);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  guarded([&] {
    const auto& scheme = *static_cast<AssetScheme*>(data);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // A request without a view cannot be tied to a window, so it is refused like one from a view
    // that fails the check, before its address is looked at.
    if (view == nullptr || !scheme.may_load(view)) {
      refuse(request, 403);
      return;
    }
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == media_base_address) {
      answer_media_base(request, scheme.media_base);
      return;
    }
    const auto path = asset_path_of(uri);
    if (!path) {
      refuse(request, 404);
      return;
    }
    MediaAnswer answer = answer_media_request(*path, range_header_of(request), app_origin);
    // Taken before the next statement moves the file away. Without a file the length is 0 and an
    // empty stream is sent, while status and headers still come from the answer.
    const std::uint64_t length = answer.file.valid() ? answer.slice.length : 0;
    GInputStream* stream = answer.file.valid()
                               ? file_slice_stream_new(std::move(answer.file), answer.slice.offset, length)
                               : g_memory_input_stream_new();
    finish(request, stream, length, answer.status, answer.headers);
    g_object_unref(stream);
  });
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, AssetViewCheck may_load, std::string media_base) {
  const std::string scheme(context::kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_asset_request,
                                         new AssetScheme{std::move(may_load), std::move(media_base)},
                                         [](gpointer data) { delete static_cast<AssetScheme*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure keeps these loads from counting as mixed content on a secure page. CORS-enabled lets
  // pages of another origin, such as the app's, make cross-origin requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
