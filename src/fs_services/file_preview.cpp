#include "fs_services/file_preview.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "common/utf8.h"
#include "fs_services/base64.h"
#include "fs_services/text_case.h"
#include "platform/posix/posix_fd.h"
#include "platform/file_info.h"

namespace fs_services {
namespace {

// Reads at most `max_bytes` from the file at `path`. Non-blocking, so that a pipe without a
// writer cannot hold up the caller.
Result<std::string> read_beginning(const std::string& path, std::uint64_t max_bytes) {
  if (!platform::path_exists(path)) return fail("File not found");
  const auto cannot_read = [](int code) { return fail("Cannot read file: " + system_error_text(code)); };

  const platform::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return cannot_read(errno);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return cannot_read(errno);
  if (S_ISDIR(info.st_mode)) return cannot_read(EISDIR);

  std::string bytes;
  const auto expected = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  bytes.reserve(static_cast<std::size_t>(std::min(max_bytes, expected)));
  constexpr std::size_t chunk_size = 1 << 16;
  std::string chunk(chunk_size, '\0');
  while (bytes.size() < max_bytes) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, max_bytes - bytes.size()));
    const ssize_t count = read(file.get(), chunk.data(), wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return cannot_read(errno);
    if (count == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

// The text after the last "." of the file name; none when the only "." leads the name.
std::optional<std::string> extension_of(const std::string& path) {
  const std::string name = path_rules::file_name(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

Result<std::string> get_file_content_preview(const std::string& path, std::uint64_t max_bytes) {
  auto bytes = read_beginning(path, max_bytes);
  if (!bytes) return fail(bytes.error());
  return repair_utf8(*bytes);
}

std::string image_mime_type(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},     {"gif", "image/gif"},
      {"bmp", "image/bmp"},  {"svg", "image/svg+xml"}, {"ico", "image/x-icon"}, {"webp", "image/webp"},
  };
  if (const auto extension = extension_of(path)) {
    const std::string lowered = lower_case(*extension);
    for (const auto& [known, type] : types) {
      if (lowered == known) return type;
    }
  }
  return "application/octet-stream";
}

Result<std::string> get_image_preview_base64(const std::string& path, std::uint64_t max_bytes) {
  auto bytes = read_beginning(path, max_bytes);
  if (!bytes) return fail(bytes.error());
  return "data:" + image_mime_type(path) + ";base64," + base64_encode(*bytes);
}

}  // namespace fs_services
