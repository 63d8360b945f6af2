// The asset scheme's decisions, free of GTK and of the system: which local file an address names,
// whether it may be served, which bytes of it a Range header asks for and the headers of the
// answer. posix/media_answer.h opens the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace shell {

// The local path that `encoded` (a URI-encoded absolute path) names; nothing for an empty or
// relative path or one holding a NUL byte.
std::optional<std::string> decode_media_path(std::string_view encoded);

// The local path that an asset address names: "asset://localhost/" followed by the URI-encoded
// path (a query or fragment is ignored). Nothing for another scheme or host, for an empty or
// relative path, or for a path holding a NUL byte.
std::optional<std::string> asset_path_of(std::string_view uri);

// A file the asset scheme may serve.
struct MediaFile {
  std::string path;          // the file itself, every symlink resolved
  std::string content_type;  // from the extension
};

// `path` when the page may load it: an existing regular file whose name, and whose real name
// after symlinks, is that of an image, a video or a sound (the only files the page loads). Fails
// with the status to answer: 403 for any other file (decided by name first, so that the
// existence of other files cannot be probed), 404 for a media name that names nothing.
tl::expected<MediaFile, int> resolve_media_file(const std::string& path);

// A run of bytes of a file.
struct ByteSlice {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// How a request is answered for a file of `size` bytes.
struct RangeAnswer {
  int status = 200;           // 200 the whole file, 206 one range, 416 nothing satisfiable
  ByteSlice slice;            // the bytes to send (none for 416)
  std::string content_range;  // "bytes a-b/size" for 206, "bytes */size" for 416, else empty
};

// The answer to a Range header ("bytes=a-b", "bytes=a-", "bytes=-n"). No header, another unit,
// several ranges or a malformed value give the whole file; a range that starts past the end (or a
// suffix of 0 bytes) gives 416.
RangeAnswer answer_range(std::optional<std::string_view> range_header, std::uint64_t size);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The response headers for `answer` of a file of `content_type`, readable from `page_origin`.
HeaderList media_headers(const RangeAnswer& answer, std::string_view content_type, std::string_view page_origin);

// The response headers of a refusal (no content), readable from `page_origin`.
HeaderList refusal_headers(std::string_view page_origin);

}  // namespace shell
