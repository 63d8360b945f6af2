/*
 * Tells the application's own addresses from outside ones and completes page paths into full
 * addresses.
 */
#include "shell/app_origin.h"

namespace shell {

bool is_app_address(std::string_view uri) {
  std::string_view origin = app_origin;
  // A slash must follow the origin, or a longer host name beginning with "localhost" would pass.
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

bool is_app_page_path(const std::string& url) {
  return url.find("://") == std::string::npos && !url.starts_with("about:");
}

std::string page_uri_of(const std::string& url) {
  if (!is_app_page_path(url)) return url;
  std::string_view path = url;
  while (path.starts_with('/')) path.remove_prefix(1);
  return std::string(app_origin) + "/" + std::string(path);
}

}  // namespace shell
