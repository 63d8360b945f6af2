// A request for a local media file answered with the file itself, opened: the POSIX half of the
// asset scheme's decisions (asset_request.h), for the web view's scheme and the media server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/posix_fd.h"
#include "shell/asset_request.h"

namespace shell {

// One request for a local media file, answered: the status, the headers and, for 200 and 206,
// the open file and the bytes of it to send.
struct MediaAnswer {
  int status = 404;
  HeaderList headers;
  platform::UniqueFd file;
  ByteSlice slice;
};

// Answers a request for `path` with `range_header`, readable from `page_origin`: a media file as
// `resolve_media_file` allows, opened without following a link that appeared since (and without
// blocking on a pipe), or a refusal without content.
MediaAnswer answer_media_request(const std::string& path, std::optional<std::string_view> range_header,
                                 std::string_view page_origin);

}  // namespace shell
