#include "shell/gtk/asset_scheme.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "context/app_context.h"
#include "host/posix_fd.h"
#include "shell/asset_request.h"
#include "shell/gtk/app_window.h"
#include "shell/gtk/file_slice_stream.h"
#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

// Hands `stream` to the web view with `status` and `headers`; takes neither reference.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, std::uint64_t length, int status,
            const HeaderList& headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void refuse(WebKitURISchemeRequest* request, int status) {
  GInputStream* empty = g_memory_input_stream_new();
  finish(request, empty, 0, status, refusal_headers(app_origin));
  g_object_unref(empty);
}

std::optional<std::string> range_header_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = headers != nullptr ? soup_message_headers_get_one(headers, "Range") : nullptr;
  if (range == nullptr) return std::nullopt;
  return std::string(range);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  guarded([&] {
    const auto& may_load = *static_cast<AssetViewCheck*>(data);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (view == nullptr || !may_load(view)) {
      refuse(request, 403);
      return;
    }
    const auto path = asset_path_of(webkit_uri_scheme_request_get_uri(request));
    if (!path) {
      refuse(request, 404);
      return;
    }
    const auto file = resolve_media_file(*path);
    if (!file) {
      refuse(request, file.error());
      return;
    }
    // The real path has no links left; should its last part have become one since, refuse it.
    // Non-blocking, so that a pipe put in its place cannot hold the main thread.
    host::UniqueFd fd(::open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
      refuse(request, errno == ENOENT ? 404 : 403);
      return;
    }
    if (!S_ISREG(info.st_mode)) {
      refuse(request, 403);
      return;
    }
    const auto range = range_header_of(request);
    const RangeAnswer answer = answer_range(range, static_cast<std::uint64_t>(info.st_size));
    GInputStream* stream = file_slice_stream_new(std::move(fd), answer.slice.offset, answer.slice.length);
    finish(request, stream, answer.slice.length, answer.status, media_headers(answer, file->content_type, app_origin));
    g_object_unref(stream);
  });
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, AssetViewCheck may_load) {
  const std::string scheme(context::kAssetScheme);
  webkit_web_context_register_uri_scheme(
      web_context, scheme.c_str(), on_asset_request, new AssetViewCheck(std::move(may_load)),
      [](gpointer data) { delete static_cast<AssetViewCheck*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
