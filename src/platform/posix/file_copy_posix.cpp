#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/file_copy.h"
#include "platform/file_copy_attempt.h"
#include "platform/posix/kept_times.h"
#include "platform/posix/no_replace_rename.h"
#include "platform/posix/posix_fd.h"
#include "platform/temporary_name.h"

namespace platform::file_copy {
namespace {

// Where a copy's bytes go until they are complete: an unnamed file in the target's folder
// where the file system offers one (a killed copy leaves nothing behind), else a hidden
// temporary beside the target.
struct PendingFile {
  UniqueFd fd;
  std::string temporary;  // empty while unnamed
};

using Times = std::array<timespec, 2>;  // as futimens and utimensat take them

// Errors of an unnamed open that only say the file system (or kernel) has no such files.
bool unnamed_unsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A named temporary beside `target`, made afresh; answers its path through `path`.
UniqueFd create_named_temporary(const std::string& target, mode_t mode, std::string& path) {
  for (;;) {
    path = temporary_path_for(target);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return UniqueFd(fd);
  }
}

PendingFile create_pending(const std::string& target, mode_t mode) {
  const auto folder = common::path_rules::parent(target);
  PendingFile pending;
  pending.fd = UniqueFd(open(folder ? folder->c_str() : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (pending.fd.valid() || !unnamed_unsupported(errno)) return pending;
  pending.fd = create_named_temporary(target, mode, pending.temporary);
  return pending;
}

// Gives the unnamed file `fd` the name `path`; false with errno set (EEXIST when taken).
bool link_unnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Without /proc the descriptor itself is linked, which needs the right to search any folder.
  if (errno != ENOENT || access("/proc/self/fd", F_OK) == 0) return false;
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// The times of a named file once it has its name: some drivers (FAT's) set the time anew
// when a file is renamed, as they may when it is closed.
Outcome with_times(const std::string& path, const Times& times) {
  utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW);
  return Outcome::Completed;
}

// Puts the complete `pending` file at `target` with `times` and closes it; on failure nothing
// of it is left under any name. It goes straight to a free name; where it replaces an entry, an
// unnamed file takes a hidden name first, so that the replacing is a rename.
tl::expected<Outcome, Failure> put_in_place(PendingFile& pending, const EntryTarget& target, const Times& times) {
  const auto failure = [](Stage stage, int error) {
    return tl::unexpected(Failure{stage, common::system_error_text(error)});
  };
  const auto discard = [&](Stage stage, int error) {
    if (!pending.temporary.empty()) unlink(pending.temporary.c_str());
    return failure(stage, error);
  };
  const bool named = !pending.temporary.empty();
  // A failed close may mean lost data: a named file is closed before it takes its name.
  if (named && pending.fd.reset() != 0) return discard(Stage::Write, errno);
  int error = 0;
  const auto placed = claim_name(target, [&](const std::string& path) {
    const bool made = named ? posix::rename_without_replacing(pending.temporary.c_str(), path.c_str()) == 0
                            : link_unnamed(pending.fd.get(), path);
    error = errno;
    return made ? Claim::Made : error == EEXIST ? Claim::Taken : Claim::Failed;
  });
  if (placed.outcome == Claim::Made) {
    if (named) return with_times(placed.path, times);
    if (pending.fd.reset() == 0) return Outcome::Completed;
    error = errno;
    unlink(placed.path.c_str());
    return failure(Stage::Write, error);
  }
  if (placed.outcome == Claim::Failed) return discard(Stage::Create, error);
  if (!target.replaces()) {
    if (named) unlink(pending.temporary.c_str());
    return Outcome::Taken;
  }
  if (!named) {
    for (;;) {
      pending.temporary = temporary_path_for(target.path);
      if (link_unnamed(pending.fd.get(), pending.temporary)) break;
      if (errno != EEXIST) {
        pending.temporary.clear();
        return failure(Stage::Create, errno);
      }
    }
    if (pending.fd.reset() != 0) return discard(Stage::Write, errno);
  }
  if (rename(pending.temporary.c_str(), target.path.c_str()) != 0) return discard(Stage::Create, errno);
  return with_times(target.path, times);
}

bool write_failure(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EPIPE; }

// Stage of a failed in-kernel copy: the read side unless the error is one of writing.
Stage stage_of(int error) { return write_failure(error) ? Stage::Write : Stage::Read; }

// Errors that only say the in-kernel copy is not offered for this pair of files.
bool offload_unsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EBADF || error == EPERM;
}

// Reads up to this many bytes when a copy goes on to the end of its source, whatever its size.
constexpr std::uint64_t to_the_end = std::numeric_limits<std::uint64_t>::max();

// Copies `limit` bytes (or up to the source's end) from the files' offsets through a buffer.
tl::expected<Outcome, Failure> copy_by_buffer(int source, int target, std::uint64_t limit, const Observer& observer) {
  thread_local std::unique_ptr<char[]> buffer(new char[chunk_size]);
  for (std::uint64_t copied = 0; copied < limit;) {
    if (observer.stop_requested()) return Outcome::Stopped;
    const ssize_t got = read(source, buffer.get(), static_cast<std::size_t>(std::min(chunk_size, limit - copied)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(Failure{Stage::Read, common::last_system_error_text()});
    }
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = write(target, buffer.get() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        return tl::unexpected(
            Failure{Stage::Write, put < 0 ? common::last_system_error_text() : common::system_error_text(EIO)});
      written += put;
    }
    copied += static_cast<std::uint64_t>(got);
    observer.chunk_written(static_cast<std::uint64_t>(got));
  }
  return Outcome::Completed;
}

// Copies `length` bytes from the files' offsets in the kernel (no user-space buffer); falls
// back to a buffer when the kernel declines.
tl::expected<Outcome, Failure> copy_span(int source, int target, std::uint64_t length, const Observer& observer) {
  for (std::uint64_t copied = 0; copied < length;) {
    if (observer.stop_requested()) return Outcome::Stopped;
    const ssize_t moved = copy_file_range(source, nullptr, target, nullptr, std::min(chunk_size, length - copied), 0);
    if (moved < 0) {
      if (errno == EINTR) continue;
      if (copied == 0 && offload_unsupported(errno)) return copy_by_buffer(source, target, length, observer);
      return tl::unexpected(Failure{stage_of(errno), common::last_system_error_text()});
    }
    // Some file systems (proc, sys) answer 0 at once although the file has content. The size
    // seen at the start is copied otherwise: a file still growing is taken as it was then.
    if (moved == 0) return copied == 0 ? copy_by_buffer(source, target, to_the_end, observer) : Outcome::Completed;
    copied += static_cast<std::uint64_t>(moved);
    observer.chunk_written(static_cast<std::uint64_t>(moved));
  }
  return Outcome::Completed;
}

// Copies only the source's data, leaving its holes unwritten, so that a sparse file stays
// sparse. Holes count as copied bytes.
tl::expected<Outcome, Failure> copy_sparse(int source, int target, std::uint64_t size, const Observer& observer) {
  const auto end = static_cast<off_t>(size);
  off_t at = 0;
  while (at < end) {
    const off_t data = lseek(source, at, SEEK_DATA);
    if (data < 0 && errno != ENXIO) return tl::unexpected(Failure{Stage::Read, common::last_system_error_text()});
    if (data < 0 || data >= end) break;  // only a hole is left
    off_t hole = lseek(source, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    if (lseek(source, data, SEEK_SET) < 0)
      return tl::unexpected(Failure{Stage::Read, common::last_system_error_text()});
    if (lseek(target, data, SEEK_SET) < 0)
      return tl::unexpected(Failure{Stage::Write, common::last_system_error_text()});
    if (data > at) observer.chunk_written(static_cast<std::uint64_t>(data - at));
    auto copied = copy_span(source, target, static_cast<std::uint64_t>(hole - data), observer);
    if (!copied || *copied != Outcome::Completed) return copied;
    at = hole;
  }
  if (at < end) observer.chunk_written(static_cast<std::uint64_t>(end - at));
  // The holes at the end have no data to write: the size makes them.
  if (ftruncate(target, end) != 0) return tl::unexpected(Failure{Stage::Write, common::last_system_error_text()});
  return Outcome::Completed;
}

// A file whose blocks hold fewer bytes than its size has holes.
bool has_holes(const struct stat& info) {
  return static_cast<std::uint64_t>(info.st_blocks) * 512 < static_cast<std::uint64_t>(info.st_size);
}

// The file systems that refused to clone, so that each is asked once while the program runs:
// one that cannot clone at all (EOPNOTSUPP comes only when both files are on it), or a pair
// of them (EXDEV). The target's file system is asked for only where a pair was refused.
class CloneRefusals {
 public:
  bool refused(dev_t source, int target) {
    {
      std::lock_guard lock(mutex_);
      if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return true;
      if (std::none_of(pairs_.begin(), pairs_.end(), [&](const auto& pair) { return pair.first == source; }))
        return false;
    }
    struct stat info {};
    if (fstat(target, &info) != 0) return false;
    std::lock_guard lock(mutex_);
    return std::find(pairs_.begin(), pairs_.end(), std::pair{source, info.st_dev}) != pairs_.end();
  }

  void note(dev_t source, int target, int error) {
    struct stat info {};
    if (error == EXDEV && fstat(target, &info) != 0) return;
    std::lock_guard lock(mutex_);
    if (error == EOPNOTSUPP) sources_.push_back(source);
    if (error == EXDEV) pairs_.emplace_back(source, info.st_dev);
  }

 private:
  std::mutex mutex_;
  std::vector<dev_t> sources_;
  std::vector<std::pair<dev_t, dev_t>> pairs_;
};

CloneRefusals& clone_refusals() {
  static CloneRefusals refusals;
  return refusals;
}

// A clone where the file system offers one (instant, and holes kept), else an in-kernel copy
// of the data alone.
tl::expected<Outcome, Failure> copy_contents(int source, const struct stat& info, int target,
                                             const Observer& observer) {
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > 0 && !clone_refusals().refused(info.st_dev, target)) {
    if (ioctl(target, FICLONE, source) == 0) {
      observer.chunk_written(size);
      return Outcome::Completed;
    }
    clone_refusals().note(info.st_dev, target, errno);
  }
  if (size > 0 && has_holes(info)) return copy_sparse(source, target, size, observer);
  return copy_span(source, target, size, observer);
}

// True when the open file `fd` no longer has the size and times it had in `before`.
bool changed_since(int fd, const struct stat& before) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return true;
  const auto same_time = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return now.st_size != before.st_size || !same_time(now.st_mtim, before.st_mtim) ||
         !same_time(now.st_ctim, before.st_ctim);
}

}  // namespace

tl::expected<Outcome, Failure> copy_once(const std::string& from, const EntryTarget& to, const Observer& observer,
                                         item_times::Kept kept, bool& changed) {
  changed = false;
  UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return tl::unexpected(Failure{Stage::Open, common::last_system_error_text()});
  struct stat info {};
  if (fstat(source.get(), &info) != 0) return tl::unexpected(Failure{Stage::Open, common::last_system_error_text()});
  if (S_ISDIR(info.st_mode)) return tl::unexpected(Failure{Stage::Read, common::system_error_text(EISDIR)});

  PendingFile pending = create_pending(to.path, info.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
  if (!pending.fd.valid()) return tl::unexpected(Failure{Stage::Create, common::last_system_error_text()});

  auto outcome = copy_contents(source.get(), info, pending.fd.get(), observer);
  changed = outcome && *outcome == Outcome::Completed && changed_since(source.get(), info);
  if (outcome && *outcome == Outcome::Completed && !changed) {
    // Set before the file takes its name, so that it is never seen with other times; a file
    // system that cannot take them still gets the file.
    const auto times = posix::kept_times(info, kept);
    futimens(pending.fd.get(), times.data());
    return put_in_place(pending, to, times);
  }
  // An unnamed file goes with its descriptor.
  if (!pending.temporary.empty()) unlink(pending.temporary.c_str());
  return outcome;
}

// Makes an entry at `to` with `make` (0 or -1 with errno, as the system's calls answer): at a
// free name, else, where it replaces, under a hidden name that then replaces what is at `to`.
Result<Outcome> make_in_place(const EntryTarget& to, const std::function<int(const char*)>& make) {
  const auto placed = claim_name(to, [&](const std::string& path) {
    if (make(path.c_str()) == 0) return Claim::Made;
    return errno == EEXIST ? Claim::Taken : Claim::Failed;
  });
  if (placed.outcome == Claim::Made) return Outcome::Completed;
  if (placed.outcome == Claim::Failed) return fail(common::last_system_error_text());
  if (!to.replaces()) return Outcome::Taken;
  for (;;) {
    const std::string temporary = temporary_path_for(to.path);
    if (make(temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return fail(common::last_system_error_text());
    }
    if (rename(temporary.c_str(), to.path.c_str()) != 0) {
      const std::string cause = common::last_system_error_text();
      unlink(temporary.c_str());
      return fail(cause);
    }
    return Outcome::Completed;
  }
}

namespace {

// Gives the entry `made` (a link's own) the `kept` ones of the times in `source` where the file
// system lets it; answers `made`'s own answer, as make_in_place takes it.
int keeping_times(int made, const char* path, const struct stat& source, item_times::Kept kept) {
  if (made == 0) utimensat(AT_FDCWD, path, posix::kept_times(source, kept).data(), AT_SYMLINK_NOFOLLOW);
  return made;
}

}  // namespace

Result<Outcome> copy_link(const std::string& from, const EntryTarget& to, item_times::Kept kept) {
  // Before the link is read, which sets its access time.
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return fail(common::last_system_error_text());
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
  return make_in_place(
      to, [&](const char* path) { return keeping_times(symlink(link_target.c_str(), path), path, info, kept); });
}

Result<SpecialCopy> copy_special(const std::string& from, const EntryTarget& to, item_times::Kept kept) {
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return fail(common::last_system_error_text());
  if (S_ISCHR(info.st_mode)) return SpecialCopy{false, "a character device is not copied"};
  if (S_ISBLK(info.st_mode)) return SpecialCopy{false, "a block device is not copied"};
  if (S_ISSOCK(info.st_mode)) return SpecialCopy{false, "a socket is not copied"};
  if (!S_ISFIFO(info.st_mode)) return SpecialCopy{false, "only files, folders, links and FIFOs are copied"};
  const mode_t mode = info.st_mode & 0777;
  auto made = make_in_place(to, [&](const char* path) { return keeping_times(mkfifo(path, mode), path, info, kept); });
  if (!made) return fail(made.error());
  if (*made == Outcome::Taken) return SpecialCopy{false, {}, true};
  return SpecialCopy{true, {}};
}

}  // namespace platform::file_copy
