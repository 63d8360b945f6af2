/*
 * Reads folders through an open descriptor, so that names are resolved against the folder itself
 * even if its path is renamed meanwhile. A Directory is opened by path or as a child of another
 * one; its names are read first, and their details can then be fetched singly or in bulk, with
 * threads for large folders. Further queries tell about ownership, mount points and the kind of
 * file system, and entries can be removed through the same descriptor.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"
#include "platform/posix/statx_info.h"
#include "platform/usable_cores.h"

namespace platform {
namespace {

// Large folders are the reason for the threads: below this, starting them costs more than the
// kernel's stat calls.
constexpr std::size_t entries_per_thread = 2048;
constexpr unsigned max_threads = 8;

// Mirrors the record the kernel writes for getdents64, so the order and types of the fields must
// not change.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

std::optional<FileKind> kind_of_type(unsigned char type) {
  switch (type) {
    case DT_REG: return FileKind::File;
    case DT_DIR: return FileKind::Directory;
    case DT_LNK: return FileKind::Symlink;
    // Some file systems do not report a type here, so the kind stays unset instead of being
    // guessed.
    case DT_UNKNOWN: return std::nullopt;
    default: return FileKind::Other;
  }
}

Result<UniqueFd> open_folder(int at, const char* path, bool follow) {
  // O_NOFOLLOW refuses a symbolic link only as the last part of the path. O_CLOEXEC keeps the
  // descriptor out of programs started meanwhile.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  UniqueFd handle(openat(at, path, flags));
  if (!handle.valid()) return fail(common::last_system_error_text());
  return handle;
}

}  // namespace

struct Directory::State {
  UniqueFd fd;
};

Directory::Directory(std::unique_ptr<State> state) : state_(std::move(state)) {}
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;
// Defaulted here because State must be a complete type where the unique_ptr deletes it. A
// moved-from Directory has no state, and its methods must not be called.
Directory::~Directory() = default;

Result<Directory> Directory::open(const std::string& path) {
  auto handle = open_folder(AT_FDCWD, path.c_str(), true);
  if (!handle) return fail(handle.error());
  return Directory(std::make_unique<State>(State{std::move(*handle)}));
}

Result<Directory> Directory::open_child(const std::string& name) const {
  // Links are not followed, so an entry replaced by a link since it was listed fails to open
  // instead of leading elsewhere.
  auto handle = open_folder(state_->fd.get(), name.c_str(), false);
  if (!handle) return fail(handle.error());
  return Directory(std::make_unique<State>(State{std::move(*handle)}));
}

// The read position belongs to the descriptor, so two reads of the same Directory must not
// overlap.
std::vector<DirEntryName> Directory::read_names() const {
  std::vector<DirEntryName> names;
  // From the start, also when the folder was read before.
  if (lseek(state_->fd.get(), 0, SEEK_SET) != 0) return names;
  alignas(LinuxDirent64) char buffer[64 * 1024];
  for (;;) {
    const long length = syscall(SYS_getdents64, state_->fd.get(), buffer, sizeof buffer);
    // Zero marks the end and a negative value an error; both end the loop, and the names gathered
    // so far are returned.
    if (length <= 0) break;
    for (long at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      // Records vary in length, so each one's own length leads to the next.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      // Skips just "." and ".."; names such as ".config" or "..." are kept.
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      names.push_back(DirEntryName{std::string(name), kind_of_type(entry->d_type)});
    }
  }
  return names;
}

Result<FileInfo> Directory::info_of(const std::string& name) const {
  return posix::statx_info(state_->fd.get(), name.c_str(), false);
}

// Results keep the order of the entries, and a failed query fills only its own slot. Threads write
// to separate elements, so no lock is needed.
std::vector<Result<FileInfo>> Directory::info_of_all(const std::vector<DirEntryName>& entries) const {
  std::vector<Result<FileInfo>> infos(entries.size());
  auto query_range = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) infos[i] = info_of(entries[i].name);
  };
  // With 8 or more usable cores, 2047 entries give 1 thread, 5000 give 3, and 14336 or more give
  // 8.
  const std::size_t threads =
      std::min<std::size_t>({max_threads, usable_cores(), entries.size() / entries_per_thread + 1});
  if (threads <= 1) {
    query_range(0, entries.size());
    return infos;
  }
  // Rounded up so that no entry is left over: 5000 entries on 3 threads make chunks of 1667, 1667
  // and 1666, the first run by the caller.
  const std::size_t chunk = (entries.size() + threads - 1) / threads;
  {
    // The inner scope makes the jthreads join before infos is returned.
    std::vector<std::jthread> workers;
    for (std::size_t begin = chunk; begin < entries.size(); begin += chunk) {
      workers.emplace_back(query_range, begin, std::min(entries.size(), begin + chunk));
    }
    query_range(0, std::min(entries.size(), chunk));
  }
  return infos;
}

Result<FileInfo> Directory::self_info() const { return posix::statx_info(state_->fd.get(), "", false); }

// Judges a link by its own owner, not its target's; an entry that cannot be queried counts as not
// owned.
bool Directory::is_own(const std::string& name) const {
  struct stat info {};
  return fstatat(state_->fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid == geteuid();
}

std::vector<std::string> Directory::mounted_entries(const MountPoints& mounts) const {
  // The folder's resolved path as the system holds it for the handle, as mount points are written.
  const std::string handle = "/proc/self/fd/" + std::to_string(state_->fd.get());
  char path[PATH_MAX];
  const ssize_t length = readlink(handle.c_str(), path, sizeof path);
  // readlink adds no terminating zero and cuts silently, so a completely filled buffer is treated
  // as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof path) return {};
  return mounts.names_in(std::string_view(path, static_cast<std::size_t>(length)));
}

// Errs towards true: a failed query or a type outside the list counts as possibly shared.
bool Directory::may_be_shared() const {
  struct statfs volume {};
  if (fstatfs(state_->fd.get(), &volume) != 0) return true;
  // The file systems of fixed disks and memory; FAT, exFAT and NTFS mostly come on sticks,
  // network and FUSE ones from elsewhere.
  constexpr unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // XFS
      0x9123683E,  // Btrfs
      0xF2F52010,  // F2FS
      0x2FC12FC1,  // ZFS
      0xCA451A4E,  // bcachefs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0x794C7630,  // overlayfs
  };
  const auto type = static_cast<unsigned long>(volume.f_type);
  return std::find(std::begin(kLocal), std::end(kLocal), type) == std::end(kLocal);
}

Result<void> Directory::remove(const std::string& name, bool is_folder) const {
  // is_folder must match the entry: AT_REMOVEDIR takes only an empty folder, and without it a
  // folder is refused. A link to a folder is removed as a file.
  if (unlinkat(state_->fd.get(), name.c_str(), is_folder ? AT_REMOVEDIR : 0) != 0) {
    return fail(common::last_system_error_text());
  }
  return {};
}

}  // namespace platform
