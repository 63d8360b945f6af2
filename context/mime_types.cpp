/*
 * Maps a path to a content type through the shared extension table; the two public functions
 * differ in what they do with unlisted or non-media types.
 */
#include "context/mime_types.h"

#include "common/mime_table.h"

namespace context {
namespace {

// The type listed for the extension of `path`, or nothing.
std::optional<std::string_view> listed_type(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // Cutting the folders off first keeps "/a.b/readme" from yielding "b/readme".
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // Only the last dot counts: "x.tar.gz" looks up "gz".
  return common::mime_table::type_of_extension(name.substr(dot + 1));
}

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
  return listed_type(path).value_or("application/octet-stream");
}

std::optional<std::string_view> media_type_for_path(std::string_view path) {
  auto type = listed_type(path);
  if (!type) return std::nullopt;
  for (std::string_view kind : {"image/", "video/", "audio/"}) {
    if (type->starts_with(kind)) return type;
  }
  return std::nullopt;
}

}  // namespace context
