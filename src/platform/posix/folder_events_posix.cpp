// inotify on the one folder (its entries only) and an eventfd that interrupts a wait.
#include "platform/folder_events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace platform {
namespace {

// What a folder listing shows changes with; the folder's own removal or move ends the watch.
constexpr std::uint32_t watched_events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Each test looks at its own bits, so extra flags do no harm: IN_CREATE with IN_ISDIR gives
// created. The first match wins.
std::optional<FolderChange::Kind> entry_change_kind(std::uint32_t mask) {
  if ((mask & IN_CREATE) != 0) return FolderChange::Kind::created;
  if ((mask & IN_DELETE) != 0) return FolderChange::Kind::removed;
  if ((mask & IN_MOVED_FROM) != 0) return FolderChange::Kind::moved_out;
  if ((mask & IN_MOVED_TO) != 0) return FolderChange::Kind::moved_in;
  if ((mask & (IN_MODIFY | IN_ATTRIB)) != 0) return FolderChange::Kind::modified;
  return std::nullopt;
}

}  // namespace

// `watch` is -1 until the folder is added. `gone` is set once and never cleared; after that
// read_into drops everything except overflow events.
struct FolderEvents::Handles {
  UniqueFd inotify;
  UniqueFd wake;
  int watch = -1;
  bool gone = false;

  Handles(UniqueFd inotify_fd, UniqueFd wake_fd) : inotify(std::move(inotify_fd)), wake(std::move(wake_fd)) {}

  // Appends the events that one read returned; false when none were left to read.
  Result<bool> read_into(std::vector<FolderChange>& changes) {
    // inotify refuses a read whose buffer is too small for the next event; this one holds many, as
    // a header and the longest name take under 300 bytes.
    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t got = ::read(inotify.get(), buffer, sizeof buffer);
    if (got < 0) {
      // EAGAIN means the queue is empty. After EINTR the unread events stay queued for the next
      // wait.
      if (errno == EAGAIN || errno == EINTR) return false;
      return fail("cannot read folder changes: " + common::last_system_error_text());
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      // len counts the name with its zero padding: "a.txt" padded to 16 bytes after a 16-byte
      // header gives a step of 32. Stepping before the branches lets every continue land on the
      // next event.
      at += static_cast<ssize_t>(sizeof event + event.len);
      // An overflow event carries no watch (wd is -1), so it has to be handled before the
      // comparison below, which would drop it.
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        changes.push_back({FolderChange::Kind::overflow, {}});
        continue;
      }
      if (gone || event.wd != watch) continue;
      if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
        // A moved folder would go on reporting under its old path: end the watch here.
        if ((event.mask & IN_IGNORED) == 0) inotify_rm_watch(inotify.get(), watch);
        // Removing the watch queues an IN_IGNORED of its own; this flag makes the loop drop it, so
        // folder_gone is reported once.
        gone = true;
        changes.push_back({FolderChange::Kind::folder_gone, {}});
        continue;
      }
      if (auto kind = entry_change_kind(event.mask)) {
        // The name ends at its first zero, so the padding is left out. An event on the folder
        // itself, such as a change of its attributes, has len 0 and gives an empty name.
        changes.push_back({*kind, event.len > 0 ? std::string(name) : std::string()});
      }
    }
    return true;
  }
};

FolderEvents::FolderEvents(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

FolderEvents::~FolderEvents() = default;

Result<std::unique_ptr<FolderEvents>> FolderEvents::open(const std::string& path) {
  UniqueFd inotify_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify_fd.valid()) return fail("cannot watch " + path + ": " + common::last_system_error_text());
  UniqueFd wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake_fd.valid()) return fail("cannot watch " + path + ": " + common::last_system_error_text());
  auto handles = std::make_unique<Handles>(std::move(inotify_fd), std::move(wake_fd));
  handles->watch = inotify_add_watch(handles->inotify.get(), path.c_str(), watched_events);
  if (handles->watch < 0) {
    // IN_ONLYDIR among the watched events makes the kernel answer ENOTDIR for anything but a
    // folder.
    if (errno == ENOTDIR) return fail("not a folder: " + path);
    return fail("cannot watch " + path + ": " + common::last_system_error_text());
  }
  return std::unique_ptr<FolderEvents>(new FolderEvents(std::move(handles)));
}

// An empty list is no error: it stands for a timeout, a signal or an interrupt alike.
Result<std::vector<FolderChange>> FolderEvents::wait(std::optional<std::chrono::milliseconds> timeout) {
  std::vector<FolderChange> changes;
  pollfd watched[2] = {{handles_->inotify.get(), POLLIN, 0}, {handles_->wake.get(), POLLIN, 0}};
  // No timeout becomes -1, which waits without end; a negative one becomes 0, which only looks; a
  // huge one is capped to what poll's int can hold.
  const int wait_ms =
      timeout ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, INT_MAX)) : -1;
  const int ready = ::poll(watched, 2, wait_ms);
  if (ready < 0) {
    if (errno == EINTR) return changes;
    return fail("cannot wait for folder changes: " + common::last_system_error_text());
  }
  // An interrupt goes first, and folder events that are ready too stay queued for the next call.
  // The read sets the counter back to 0, so several interrupts before it count as one; left
  // unread, it would end every later wait at once.
  if ((watched[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] auto drained = ::read(handles_->wake.get(), &count, sizeof count);
    return changes;
  }
  if ((watched[0].revents & POLLIN) == 0) return changes;
  for (;;) {
    auto more = handles_->read_into(changes);
    if (!more) return fail(more.error());
    if (!*more) return changes;
  }
}

// The counter keeps its value until a wait reads it, so an interrupt sent before the wait begins
// is not lost.
void FolderEvents::interrupt() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(handles_->wake.get(), &one, sizeof one);
}

}  // namespace platform
