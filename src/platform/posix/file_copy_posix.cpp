#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/system_error.h"
#include "platform/file_copy.h"
#include "platform/file_copy_attempt.h"
#include "platform/posix/posix_fd.h"
#include "platform/temporary_name.h"

namespace platform::file_copy {
namespace {

// Creates a fresh temporary file beside `target`; answers its path through `path`.
UniqueFd create_temporary(const std::string& target, mode_t mode, std::string& path) {
  for (;;) {
    path = temporary_path_for(target);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return UniqueFd(fd);
  }
}

bool write_failure(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EPIPE; }

// Stage of a failed in-kernel copy: the read side unless the error is one of writing.
Stage stage_of(int error) { return write_failure(error) ? Stage::Write : Stage::Read; }

// Errors that only say the in-kernel copy is not offered for this pair of files.
bool offload_unsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EBADF || error == EPERM;
}

tl::expected<Outcome, Failure> copy_by_buffer(int source, int target, const Observer& observer) {
  thread_local std::unique_ptr<char[]> buffer(new char[chunk_size]);
  for (;;) {
    if (observer.stop_requested()) return Outcome::Stopped;
    const ssize_t got = read(source, buffer.get(), chunk_size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(Failure{Stage::Read, common::last_system_error_text()});
    }
    if (got == 0) return Outcome::Completed;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = write(target, buffer.get() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        return tl::unexpected(Failure{Stage::Write, put < 0 ? common::last_system_error_text() : common::system_error_text(EIO)});
      written += put;
    }
    observer.chunk_written(static_cast<std::uint64_t>(got));
  }
}

// In-kernel copy (no user-space buffer); falls back to a buffer when the kernel declines.
tl::expected<Outcome, Failure> copy_contents(int source, int target, std::uint64_t size, const Observer& observer) {
  if (size > 0 && ioctl(target, FICLONE, source) == 0) {
    observer.chunk_written(size);
    return Outcome::Completed;
  }
  std::uint64_t copied = 0;
  for (;;) {
    if (observer.stop_requested()) return Outcome::Stopped;
    const ssize_t moved = copy_file_range(source, nullptr, target, nullptr, chunk_size, 0);
    if (moved < 0) {
      if (errno == EINTR) continue;
      if (copied == 0 && offload_unsupported(errno)) return copy_by_buffer(source, target, observer);
      return tl::unexpected(Failure{stage_of(errno), common::last_system_error_text()});
    }
    // Some file systems (proc, sys) answer 0 at once although the file has content.
    if (moved == 0) return copied == 0 && size > 0 ? copy_by_buffer(source, target, observer) : Outcome::Completed;
    copied += static_cast<std::uint64_t>(moved);
    observer.chunk_written(static_cast<std::uint64_t>(moved));
    // The size seen at the start is copied; a file still growing is taken as it was then.
    if (copied == size) return Outcome::Completed;
  }
}

// True when the open file `fd` no longer has the size and times it had in `before`.
bool changed_since(int fd, const struct stat& before) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return true;
  const auto same_time = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return now.st_size != before.st_size || !same_time(now.st_mtim, before.st_mtim) ||
         !same_time(now.st_ctim, before.st_ctim);
}

}  // namespace

tl::expected<Outcome, Failure> copy_once(const std::string& from, const std::string& to, const Observer& observer,
                                         bool& changed) {
  changed = false;
  UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return tl::unexpected(Failure{Stage::Open, common::last_system_error_text()});
  struct stat info {};
  if (fstat(source.get(), &info) != 0) return tl::unexpected(Failure{Stage::Open, common::last_system_error_text()});
  if (S_ISDIR(info.st_mode)) return tl::unexpected(Failure{Stage::Read, common::system_error_text(EISDIR)});

  std::string temporary;
  UniqueFd target = create_temporary(to, info.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID), temporary);
  if (!target.valid()) return tl::unexpected(Failure{Stage::Create, common::last_system_error_text()});

  auto outcome = copy_contents(source.get(), target.get(), static_cast<std::uint64_t>(info.st_size), observer);
  // A failed close may mean lost data.
  const int close_error = target.reset() == 0 ? 0 : errno;
  if (outcome && *outcome == Outcome::Completed && close_error != 0) {
    outcome = tl::unexpected(Failure{Stage::Write, common::system_error_text(close_error)});
  }
  changed = outcome && *outcome == Outcome::Completed && changed_since(source.get(), info);
  if (outcome && *outcome == Outcome::Completed && !changed && rename(temporary.c_str(), to.c_str()) != 0) {
    outcome = tl::unexpected(Failure{Stage::Create, common::last_system_error_text()});
  }
  if (!outcome || *outcome != Outcome::Completed || changed) unlink(temporary.c_str());
  return outcome;
}

Result<void> copy_link(const std::string& from, const std::string& to) {
  std::vector<char> target(4096);
  for (;;) {
    const ssize_t length = readlink(from.c_str(), target.data(), target.size());
    if (length < 0) return fail(common::last_system_error_text());
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  const std::string link_target(target.begin(), target.end());
  for (;;) {
    const std::string temporary = temporary_path_for(to);
    if (symlink(link_target.c_str(), temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return fail(common::last_system_error_text());
    }
    if (rename(temporary.c_str(), to.c_str()) != 0) {
      const std::string cause = common::last_system_error_text();
      unlink(temporary.c_str());
      return fail(cause);
    }
    return {};
  }
}

}  // namespace platform::file_copy
