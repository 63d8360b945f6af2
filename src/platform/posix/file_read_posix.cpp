/*
 * Reads files through POSIX descriptors in two ways: as a string cut off at a byte limit, and as a
 * stdio stream over a regular file. Both open first and then ask fstat about the descriptor they
 * hold, so the type that is checked belongs to the very item that is read, even if the path is
 * renamed meanwhile. Failures come back as text, not as errno.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace platform {

Result<std::string> read_file(const std::string& path, std::uint64_t max_bytes) {
  // Non-blocking, so that a pipe without a writer cannot hold up the caller.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return fail(common::last_system_error_text());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(common::last_system_error_text());
  if (S_ISDIR(info.st_mode)) return fail(common::system_error_text(EISDIR));

  std::string bytes;
  const auto expected = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  // The size is only a hint for the allocation: the loop reads to the end or the limit, so a file
  // that grows or reports 0 is still read.
  bytes.reserve(static_cast<std::size_t>(std::min(max_bytes, expected)));
  constexpr std::size_t chunk_size = 1 << 16;
  std::string chunk(chunk_size, '\0');
  while (bytes.size() < max_bytes) {
    // With max_bytes at 100000, full reads ask for 65536 and then 34464 bytes, so the result stops
    // exactly at the limit; a longer file is cut without an error.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, max_bytes - bytes.size()));
    const ssize_t count = ::read(file.get(), chunk.data(), wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(common::last_system_error_text());
    if (count == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

Result<ReadStream> open_regular_file(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) return fail(common::last_system_error_text());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(common::last_system_error_text());
  if (S_ISDIR(info.st_mode)) return fail(common::system_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(kNotARegularFile);
  // Reads of a file never wait anyway; the stream's reader need not know the flag was set.
  if (::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    return fail(common::last_system_error_text());
  // On failure fdopen leaves the descriptor with `file`, which closes it; on success the stream
  // owns it, so `file` must let go or it would be closed twice.
  std::FILE* stream = ::fdopen(file.get(), "rb");
  if (stream == nullptr) return fail(common::last_system_error_text());
  (void)file.release();
  return ReadStream(stream);
}

}  // namespace platform
