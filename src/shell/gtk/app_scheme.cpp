/*
 * Serves the application's embedded assets to its web views from memory. Registration ties the
 * scheme to `on_app_request`, which checks the address, looks up the path and finishes the request
 * either with a "Not found" error or with a stream and its headers.
 */
#include "shell/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/app_origin.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  guarded([&] {
    const auto& context = *static_cast<const context::AppContext*>(data);
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    // Checked on the full address because the path used for the lookup no longer tells the host.
    if (!is_app_address(uri)) {
      finish_not_found(request);
      return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto response = context::answer_asset_request(context.assets, path != nullptr ? path : "");
    if (!response) {
      finish_not_found(request);
      return;
    }
    // The body moves to the heap because the stream may be read after this function returns. The
    // GBytes owns the vector and deletes it with its last reference, so the unrefs at the end give
    // up only this function's own holds.
    auto* body = new std::vector<std::uint8_t>(std::move(response->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(answer, response->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response->mime_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", app_origin);
    // Matched by prefix so that a type with a parameter, such as "text/html; charset=utf-8", gets
    // the policy too.
    if (!context.content_security_policy.empty() && response->mime_type.starts_with("text/html")) {
      soup_message_headers_append(headers, "Content-Security-Policy", context.content_security_policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  });
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const context::AppContext& context) {
  const std::string scheme(context::kAppScheme);
  // The context is passed by address with no destroy function, so it must neither move nor be
  // freed while requests can arrive. The cast only fits the gpointer parameter; the callback reads
  // it as const again.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_app_request,
                                         const_cast<context::AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
