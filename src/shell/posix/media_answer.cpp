/*
 * Resolves the path, opens it and examines the open file before working out a range. Type and size
 * thus come from the descriptor that is handed on, not from a second look at the name.
 */
#include "shell/posix/media_answer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace shell {

MediaAnswer answer_media_request(const std::string& path, std::optional<std::string_view> range_header,
                                 std::string_view page_origin) {
  const auto refusal = [&](int status) { return MediaAnswer{status, refusal_headers(page_origin), {}, {}}; };
  const auto file = resolve_media_file(path);
  if (!file) return refusal(file.error());
  // The real path has no links left: should its last part have become one since, refuse it.
  platform::UniqueFd fd(::open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  // fstat is skipped when the open failed, so errno belongs to the call that failed.
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return refusal(errno == ENOENT ? 404 : 403);
  if (!S_ISREG(info.st_mode)) return refusal(403);
  const RangeAnswer range = answer_range(range_header, static_cast<std::uint64_t>(info.st_size));
  MediaAnswer answer{range.status, media_headers(range, file->content_type, page_origin), {}, range.slice};
  // A 416 answer keeps its headers but no file; the descriptor closes on return.
  if (range.status != 416) answer.file = std::move(fd);
  return answer;
}

}  // namespace shell
