// The fault seam on this machine: the C library's file calls are defined here once more, so
// that a test program linking this file answers them itself and passes each on to the real
// one (found with dlsym) unless a fault says otherwise. Nothing is checked while no fault is
// armed, so the cost outside the faults is one atomic load a call.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/fault_injection.h"

namespace platform::fault_injection {
namespace {

// A fault with its counters: `matched` counts the calls of its kind and path that reached it,
// `acted` those it really acted on.
struct Armed {
  Fault fault;
  std::uint64_t matched = 0;
  std::uint64_t acted = 0;
};

// Guards the list below and the counters in it.
std::mutex armed_mutex;
// Built on first use, so it is ready whatever the order in which static objects are set up.
// Entries are only added until `clear`, which keeps the numbers given out by `inject` valid.
std::vector<Armed>& armed() {
  static std::vector<Armed> faults;
  return faults;
}
// Lets `check` return without taking the mutex while nothing is armed. It is raised after a fault
// is in the list.
std::atomic<bool> any_armed{false};
// Set when the program's own start runs. Before that the sanitizers' runtime calls mkdir for its
// report folder, at a point where instrumented code cannot run yet.
bool started = false;
__attribute__((constructor)) void mark_started() { started = true; }
// Set while the seam itself works (resolving paths, running an action), so that its own
// calls pass straight through.
thread_local bool inside_seam = false;

int error_code(Error error) {
  switch (error) {
    case Error::NoSpace: return ENOSPC;
    case Error::AccessDenied: return EACCES;
    case Error::NotFound: return ENOENT;
    case Error::Unsupported: return EOPNOTSUPP;
    case Error::IoError: break;
  }
  // Reached by IoError and by a value outside the enumeration.
  return EIO;
}

// readlink writes no closing zero, so the text is built from the length it returns. A link that
// cannot be read gives an empty text, which only a fault with an empty `path_part` matches.
std::string link_text(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

// The kernel keeps these links current, so a file renamed while open is matched by its new name. A
// pipe or socket gives a text such as "pipe:[123]" instead of a path.
std::string path_of_fd(int fd) {
  return fd == AT_FDCWD ? link_text("/proc/self/cwd") : link_text("/proc/self/fd/" + std::to_string(fd));
}

// Joined as text only: with the folder /tmp/a, "b" gives /tmp/a/b and "../b" gives /tmp/a/../b. An
// absolute name ignores `dir`, as the system does, and an empty one means the file behind `dir`
// itself.
std::string path_at(int dir, const char* name) {
  if (name == nullptr) return {};
  if (name[0] == '/') return name;
  const std::string folder = path_of_fd(dir);
  return name[0] == '\0' ? folder : folder + "/" + name;
}

// The errno the call answers, or 0 to let it go on. `paths` gives the paths the call
// touches; it runs only while some fault is armed.
template <typename Paths>
int check(Call call, Paths paths) {
  // The acquire pairs with the release in `inject`. `inside_seam` belongs to the thread, so other
  // threads are still checked while this one works in the seam.
  if (!any_armed.load(std::memory_order_acquire) || inside_seam) return 0;
  inside_seam = true;
  const std::vector<std::string> touched = paths();
  std::function<void()> action;
  int answer = 0;
  {
    std::lock_guard lock(armed_mutex);
    for (auto& entry : armed()) {
      const Fault& fault = entry.fault;
      if (fault.call != call) continue;
      bool on_path = fault.path_part.empty();
      for (const auto& path : touched) on_path = on_path || path.find(fault.path_part) != std::string::npos;
      // A call is counted here even when it is let through. With `after` 2 and `times` 1, the
      // first two matching calls pass, the third acts, and the fourth stops at the next line.
      if (!on_path || ++entry.matched <= fault.after) continue;
      // A `times` of 0 sets no limit. A used-up fault is passed over, so a later entry can still
      // take the call.
      if (fault.times != 0 && entry.acted >= fault.times) continue;
      ++entry.acted;
      action = fault.before;
      // A fault without an error only runs its action; the answer 0 then lets the real call go on.
      answer = fault.error ? error_code(*fault.error) : 0;
      // One fault at most acts on a call, the earliest armed first; the entries after it do not
      // even count the call.
      break;
    }
  }
  // Run after the lock is released, so that the action may itself arm or clear faults without
  // deadlock. It runs before the real call, on the calling thread, and its own file calls are not
  // checked.
  if (action) action();
  inside_seam = false;
  return answer;
}

int check_path(Call call, const char* path) {
  return check(call, [&] { return std::vector<std::string>{path_at(AT_FDCWD, path)}; });
}
int check_fd(Call call, int fd) {
  return check(call, [&] { return std::vector<std::string>{path_of_fd(fd)}; });
}

// Write access counts as Create even when the file exists: O_WRONLY alone gives Create, while
// O_RDONLY with O_CLOEXEC gives Open.
Call call_of_open(int flags) {
  // An unnamed file is opened on its folder (O_TMPFILE holds O_DIRECTORY's bit).
  if ((flags & O_TMPFILE) == O_TMPFILE) return Call::CreateUnnamed;
  if ((flags & O_DIRECTORY) != 0) return Call::ListFolder;
  if ((flags & O_CREAT) != 0 || (flags & O_ACCMODE) != O_RDONLY) return Call::Create;
  return Call::Open;
}

// Follows the same rule for stream modes: "rb" is an Open, "r+" and "w" are a Create.
Call call_of_mode(const char* mode) {
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c == 'w' || *c == 'a' || *c == '+') return Call::Create;
  }
  return Call::Open;
}

template <typename Function>
Function real(const char* name) {
  // RTLD_NEXT starts the search after the object holding this code. A plain lookup could find the
  // definition made here, and the call would go round in a circle.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Fails the call with `code` the way the C library does.
template <typename T>
T failed(int code, T value) {
  errno = code;
  return value;
}

mode_t mode_argument(int flags, va_list& rest) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

// An open of any of the four kinds: `next` takes the folder first when it is an *at call.
template <typename Next>
int opened(Next next, int dir, const char* path, int flags, mode_t mode) {
  const int code = check(call_of_open(flags), [&] { return std::vector<std::string>{path_at(dir, path)}; });
  if (code != 0) return failed(code, -1);
  // A pointer to `open` cannot take a folder number first, so this is false for it; `dir` has then
  // served only to work out the path.
  if constexpr (std::is_invocable_v<Next, int, const char*, int, mode_t>) {
    return next(dir, path, flags, mode);
  } else {
    return next(path, flags, mode);
  }
}

// Kept apart from `mkdir` so that the instrumented code and the guarded static run only once the
// program has started.
int checked_mkdir(const char* path, mode_t mode) {
  static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
  if (const int code = check_path(Call::MakeFolder, path)) return failed(code, -1);
  return next(path, mode);
}

}  // namespace

// The number returned is the fault's place in the list, to be handed to `fired`. Numbers start
// again at 0 after `clear`, so one from before must not be used any more.
std::size_t inject(Fault fault) {
  std::lock_guard lock(armed_mutex);
  armed().push_back({std::move(fault)});
  // Stored after the entry is added, so a thread that sees the flag raised also finds the fault.
  any_armed.store(true, std::memory_order_release);
  return armed().size() - 1;
}

// Counts the times the fault acted, with or without an error; a number not in the list gives 0.
std::uint64_t fired(std::size_t number) {
  std::lock_guard lock(armed_mutex);
  return number < armed().size() ? armed()[number].acted : 0;
}

// A call that saw the flag still raised waits for the lock in `check`, then finds the list empty
// and goes on to the real function.
void clear() {
  std::lock_guard lock(armed_mutex);
  any_armed.store(false, std::memory_order_release);
  armed().clear();
}

}  // namespace platform::fault_injection

using platform::fault_injection::Call;
using platform::fault_injection::check;
using platform::fault_injection::check_fd;
using platform::fault_injection::check_path;
using platform::fault_injection::failed;
using platform::fault_injection::path_at;
using platform::fault_injection::path_of_fd;
using platform::fault_injection::real;

extern "C" {

// Variable arguments cannot be passed on as they came, so the mode is taken out first and handed
// over as a plain argument. The real function ignores it when nothing is created.
int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = platform::fault_injection::mode_argument(flags, rest);
  va_end(rest);
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  return platform::fault_injection::opened(next, AT_FDCWD, path, flags, mode);
}

// The C library exports this name as a symbol of its own, and callers built for large files are
// bound to it, so it needs its own definition.
int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = platform::fault_injection::mode_argument(flags, rest);
  va_end(rest);
  static const auto next = real<int (*)(const char*, int, ...)>("open64");
  return platform::fault_injection::opened(next, AT_FDCWD, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = platform::fault_injection::mode_argument(flags, rest);
  va_end(rest);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
  return platform::fault_injection::opened(next, dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = platform::fault_injection::mode_argument(flags, rest);
  va_end(rest);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
  return platform::fault_injection::opened(next, dir, path, flags, mode);
}

// The C library's stream functions open files by internal calls that do not come through the
// `open` above, so they are checked on their own.
FILE* fopen(const char* path, const char* mode) {
  static const auto next = real<FILE* (*)(const char*, const char*)>("fopen");
  if (const int code = check_path(platform::fault_injection::call_of_mode(mode), path))
    return failed<FILE*>(code, nullptr);
  return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  static const auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
  if (const int code = check_path(platform::fault_injection::call_of_mode(mode), path))
    return failed<FILE*>(code, nullptr);
  return next(path, mode);
}

int mkstemp(char* pattern) {
  static const auto next = real<int (*)(char*)>("mkstemp");
  // The path matched is the pattern with its X characters still in place, so a fault has to name a
  // part before or after them.
  if (const int code = check_path(Call::Create, pattern)) return failed(code, -1);
  return next(pattern);
}

int mkostemp(char* pattern, int flags) {
  static const auto next = real<int (*)(char*, int)>("mkostemp");
  if (const int code = check_path(Call::Create, pattern)) return failed(code, -1);
  return next(pattern, flags);
}

DIR* opendir(const char* path) {
  static const auto next = real<DIR* (*)(const char*)>("opendir");
  if (const int code = check_path(Call::ListFolder, path)) return failed<DIR*>(code, nullptr);
  return next(path);
}

DIR* fdopendir(int fd) {
  static const auto next = real<DIR* (*)(int)>("fdopendir");
  // When this fails, `fd` has not been taken over and is still the caller's to close.
  if (const int code = check_fd(Call::ListFolder, fd)) return failed<DIR*>(code, nullptr);
  return next(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static const auto next = real<ssize_t (*)(int, void*, size_t)>("read");
  if (const int code = check_fd(Call::Read, fd)) return failed<ssize_t>(code, -1);
  return next(fd, buffer, count);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto next = real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  if (const int code = check_fd(Call::Read, fd)) return failed<ssize_t>(code, -1);
  return next(fd, buffer, count, offset);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
  static const auto next = real<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
  // Each fread counts as one Read, even when the stream's buffer can answer it without a system
  // call.
  if (const int code = check_fd(Call::Read, fileno(stream))) return failed<size_t>(code, 0);
  return next(buffer, size, count, stream);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (const int code = check_fd(Call::Write, fd)) return failed<ssize_t>(code, -1);
  return next(fd, buffer, count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (const int code = check_fd(Call::Write, fd)) return failed<ssize_t>(code, -1);
  return next(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (const int code = check_fd(Call::Write, fd)) return failed<ssize_t>(code, -1);
  return next(fd, parts, count);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
  static const auto next = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  // Counted when the caller hands over the bytes, which may be well before the buffer is flushed
  // to the file.
  if (const int code = check_fd(Call::Write, fileno(stream))) return failed<size_t>(code, 0);
  return next(buffer, size, count, stream);
}

ssize_t copy_file_range(int from, off64_t* from_offset, int to, off64_t* to_offset, size_t count, unsigned int flags) {
  static const auto next = real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
  // A Read fault with an error ends the call here, so faults on Write do not count it.
  if (const int code = check_fd(Call::Read, from)) return failed<ssize_t>(code, -1);
  if (const int code = check_fd(Call::Write, to)) return failed<ssize_t>(code, -1);
  return next(from, from_offset, to, to_offset, count, flags);
}

// A cloned file's bytes are written by the clone.
int ioctl(int fd, unsigned long request, ...) {
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  static const auto next = real<int (*)(int, unsigned long, ...)>("ioctl");
  // `fd` is the file cloned into; the source is named by the argument and is not matched. Other
  // requests go on unchecked.
  if (request == FICLONE) {
    if (const int code = check_fd(Call::Write, fd)) return failed(code, -1);
  }
  return next(fd, request, argument);
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  if (const int code = check_fd(Call::Sync, fd)) return failed(code, -1);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  // Shares Sync with fsync, so a fault's `after` and `times` run across both.
  if (const int code = check_fd(Call::Sync, fd)) return failed(code, -1);
  return next(fd);
}

int close(int fd) {
  static const auto next = real<int (*)(int)>("close");
  // Checked first, because the path can be read only while the descriptor is open. The real close
  // runs even when a fault answers, so the descriptor is freed and the caller must not close it
  // again.
  const int code = check_fd(Call::Close, fd);
  const int closed = next(fd);
  return code != 0 ? failed(code, -1) : closed;
}

int rename(const char* from, const char* to) {
  static const auto next = real<int (*)(const char*, const char*)>("rename");
  // Either end can match, yet the call counts once for a fault. A `path_part` of ".partial-"
  // catches the move of a temporary file to its final name.
  const int code = check(Call::Rename, [&] {
    return std::vector<std::string>{path_at(AT_FDCWD, from), path_at(AT_FDCWD, to)};
  });
  if (code != 0) return failed(code, -1);
  return next(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
  const int code = check(Call::Rename, [&] {
    return std::vector<std::string>{path_at(from_dir, from), path_at(to_dir, to)};
  });
  if (code != 0) return failed(code, -1);
  return next(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  static const auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  // The flags play no part in the matching, so a rename that must not replace is caught like a
  // plain one.
  const int code = check(Call::Rename, [&] {
    return std::vector<std::string>{path_at(from_dir, from), path_at(to_dir, to)};
  });
  if (code != 0) return failed(code, -1);
  return next(from_dir, from, to_dir, to, flags);
}

// Linking an unnamed file into place creates its name.
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
  // Only the new name is matched, since an unnamed file has no path of its own to go by.
  const int code = check(Call::Create, [&] { return std::vector<std::string>{path_at(to_dir, to)}; });
  if (code != 0) return failed(code, -1);
  return next(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static const auto next = real<int (*)(const char*)>("unlink");
  if (const int code = check_path(Call::Remove, path)) return failed(code, -1);
  return next(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static const auto next = real<int (*)(int, const char*, int)>("unlinkat");
  // Removing a folder with AT_REMOVEDIR is a Remove too, just as with rmdir.
  const int code = check(Call::Remove, [&] { return std::vector<std::string>{path_at(dir, path)}; });
  if (code != 0) return failed(code, -1);
  return next(dir, path, flags);
}

int rmdir(const char* path) {
  static const auto next = real<int (*)(const char*)>("rmdir");
  if (const int code = check_path(Call::Remove, path)) return failed(code, -1);
  return next(path);
}

int remove(const char* path) {
  static const auto next = real<int (*)(const char*)>("remove");
  if (const int code = check_path(Call::Remove, path)) return failed(code, -1);
  return next(path);
}

// No fault can be armed before the program starts; until then the call goes to the system.
__attribute__((no_sanitize("address", "undefined"))) int mkdir(const char* path, mode_t mode) {
  // The bare system call needs neither dlsym nor instrumented code, and it reports failure as
  // mkdir does, with -1 and errno.
  if (!platform::fault_injection::started) return static_cast<int>(syscall(SYS_mkdir, path, mode));
  return platform::fault_injection::checked_mkdir(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  static const auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
  const int code = check(Call::MakeFolder, [&] { return std::vector<std::string>{path_at(dir, path)}; });
  if (code != 0) return failed(code, -1);
  return next(dir, path, mode);
}

int stat(const char* path, struct stat* info) {
  static const auto next = real<int (*)(const char*, struct stat*)>("stat");
  // The path is matched as the caller wrote it: for a link that is the link's own name, though the
  // status is that of its target.
  if (const int code = check_path(Call::Status, path)) return failed(code, -1);
  return next(path, info);
}

int lstat(const char* path, struct stat* info) {
  static const auto next = real<int (*)(const char*, struct stat*)>("lstat");
  if (const int code = check_path(Call::Status, path)) return failed(code, -1);
  return next(path, info);
}

int fstatat(int dir, const char* path, struct stat* info, int flags) {
  static const auto next = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const int code = check(Call::Status, [&] { return std::vector<std::string>{path_at(dir, path)}; });
  if (code != 0) return failed(code, -1);
  return next(dir, path, info, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* info) {
  static const auto next = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
  // With an empty `path`, as `statx_info` may pass, the path matched is that of the open `dir`.
  const int code = check(Call::Status, [&] { return std::vector<std::string>{path_at(dir, path)}; });
  if (code != 0) return failed(code, -1);
  return next(dir, path, flags, mask, info);
}

}  // extern "C"
