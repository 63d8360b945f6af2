/*
 * Works on files and folders through open folder descriptors and single names, so that renaming a
 * folder higher up meanwhile does not send a step elsewhere. A caller opens a root, enters folders
 * below it, creates a file under a temporary name, writes it, and then places or discards it. The
 * later part judges whether a folder is the user's alone: private_objection looks at the folder
 * itself, way_not_private at the folders leading to it, and open_private_folder hands out the
 * descriptor it has judged.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/confined_folder_system.h"
#include "platform/posix/file_times.h"
#include "platform/posix/posix_fd.h"
#include "platform/posix/private_folder_fd.h"

namespace platform::confined_folder {

struct Handle {
  UniqueFd fd;
};

void HandleRelease::operator()(Handle* handle) const noexcept { delete handle; }

namespace system {
namespace {

// The umask still narrows what is asked for here: 0777 becomes 0755 under a umask of 022.
mode_t folder_mode(Access access) { return access == Access::OwnerOnly ? 0700 : 0777; }
// A mode stored with the file is taken for its read, write and run bits alone: never setuid,
// setgid or sticky, and never more than the owner where only the owner may enter.
mode_t file_mode(Access access, std::optional<unsigned> permissions) {
  // A stored 04755 gives 0755, or 0600 where only the owner may enter; with no stored mode the
  // umask decides.
  if (access == Access::OwnerOnly) return 0600;
  return permissions ? static_cast<mode_t>(*permissions & 0777) : 0666;
}

HandlePtr handle_of(int fd) { return HandlePtr(new Handle{UniqueFd(fd)}); }

}  // namespace

Result<HandlePtr> open_root(const std::string& path) {
  // This path is resolved as a whole, links included; the steps below it go through enter, which
  // takes no link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(common::last_system_error_text());
  return handle_of(fd);
}

Result<HandlePtr> duplicate(const Handle& folder) {
  // The copy can enter other folders while the original stays where it is. The close-on-exec flag
  // is set in the same call, so no child process started in between inherits the descriptor.
  const int fd = fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return fail(common::last_system_error_text());
  return handle_of(fd);
}

bool plain_name(const std::string& name) {
  // The name must be one component, or a call relative to a folder could climb out of it or pass
  // through another.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

Result<Entry> enter(Handle& folder, const std::string& name) {
  const int next = openat(folder.fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0) {
    if (errno == ENOENT) return Entry::Missing;
    // A link, or something other than a folder.
    if (errno == ELOOP || errno == ENOTDIR || errno == EMLINK) return Entry::Blocked;
    return fail(common::last_system_error_text());
  }
  // Only success moves the handle. After Missing it still stands on the old folder, so the caller
  // can make the folder there and enter again.
  folder.fd.reset(next);
  return Entry::Entered;
}

Result<bool> make_folder(const Handle& folder, const std::string& name, Access access) {
  if (mkdirat(folder.fd.get(), name.c_str(), folder_mode(access)) == 0) return true;
  // False says only that the name is taken, perhaps by a file or a link; enter tells which.
  if (errno != EEXIST) return fail(common::last_system_error_text());
  return false;
}

Result<std::optional<HandlePtr>> create_new_file(const Handle& folder, const std::string& name, Access access,
                                                 std::optional<unsigned> permissions) {
  // O_EXCL makes creating and checking one step: an existing file is never opened or cut short,
  // and a link of that name counts as taken.
  const int fd = openat(folder.fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        file_mode(access, permissions));
  if (fd < 0 && errno == EEXIST) return std::optional<HandlePtr>();
  if (fd < 0) return fail(common::last_system_error_text());
  return std::optional<HandlePtr>(handle_of(fd));
}

Result<LinkMade> make_link(const Handle& folder, const std::string& name, const std::string& target) {
  // The target is stored as text and need not exist. An existing entry is never replaced.
  if (symlinkat(target.c_str(), folder.fd.get(), name.c_str()) == 0) return LinkMade::Made;
  if (errno == EEXIST) return LinkMade::InTheWay;
  if (errno == EPERM) return LinkMade::NotPermitted;  // a file system without links
  return fail(common::last_system_error_text());
}

Result<bool> remove_empty_file(const Handle& folder, const std::string& name) {
  struct stat info {};
  if (fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return fail(common::last_system_error_text());
  }
  // With the link itself looked at, only an empty regular file goes; links, folders and files with
  // content are left and answered with false.
  if (!S_ISREG(info.st_mode) || info.st_size != 0) return false;
  if (unlinkat(folder.fd.get(), name.c_str(), 0) != 0) return fail(common::last_system_error_text());
  return true;
}

// A file system without dates or modes (or one that refuses them) keeps its own: what was
// written stays as good as it is.
std::optional<std::chrono::system_clock::time_point> modified_of(const Handle& folder) {
  struct stat info {};
  if (fstat(folder.fd.get(), &info) != 0) return std::nullopt;
  return file_times::to_time_point(info.st_mtim);
}

void set_modified(Handle& item, std::chrono::system_clock::time_point modified) {
  file_times::set_modified(item.fd.get(), modified);
}

void set_link_modified(const Handle& folder, const std::string& name, std::chrono::system_clock::time_point modified) {
  file_times::set_modified_at(folder.fd.get(), name, modified);
}

void narrow_permissions(Handle& folder, unsigned permissions) {
  struct stat info {};
  if (fstat(folder.fd.get(), &info) != 0) return;
  // Bits are only taken away: 0755 narrowed by 0700 becomes 0700. The comparison covers the
  // special bits too, so 02755 narrowed by 0777 differs from 0755 and is changed.
  const mode_t narrowed = info.st_mode & 0777 & static_cast<mode_t>(permissions);
  if (narrowed != (info.st_mode & 07777)) fchmod(folder.fd.get(), narrowed);
}

Result<std::size_t> write_some(Handle& file, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t put = ::write(file.fd.get(), data, size);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing is a failure, or a caller's loop would never end; `size` must
    // therefore not be 0. A short count is a success, and the caller goes on from there.
    if (put <= 0) return fail(put < 0 ? common::last_system_error_text() : common::system_error_text(EIO));
    return static_cast<std::size_t>(put);
  }
}

Result<Placed> place(const Handle& folder, Handle& file, const std::string& temporary, const std::string& name) {
  // Closed first, so that a write error reported late stops the file from getting its final name.
  // The handle is spent from here on, whatever the answer.
  if (file.fd.reset() != 0) return fail(common::last_system_error_text());
  // RENAME_NOREPLACE finds out in the same step whether the name was free; a check beforehand
  // could be outdated by the time of the rename.
  if (renameat2(folder.fd.get(), temporary.c_str(), folder.fd.get(), name.c_str(), RENAME_NOREPLACE) == 0)
    return Placed::New;
  // File systems without the flag answer EINVAL: those are taken to replace, as before.
  if (errno != EEXIST && errno != EINVAL) return fail(common::last_system_error_text());
  // Read before the next call can change errno. After EINVAL it is not known whether a file was
  // there, and the answer is New.
  const bool taken = errno == EEXIST;
  if (renameat(folder.fd.get(), temporary.c_str(), folder.fd.get(), name.c_str()) != 0)
    return fail(common::last_system_error_text());
  return taken ? Placed::ReplacedAnother : Placed::New;
}

void discard(const Handle& folder, HandlePtr file, const std::string& temporary) {
  // The handle is taken by value, so the file is closed here before its name goes. A failed
  // removal is not reported.
  file.reset();
  unlinkat(folder.fd.get(), temporary.c_str(), 0);
}

namespace {

// The rule's answer on a folder described by `info`, before any repair.
std::optional<std::string> objection_of(const struct stat& info, PrivateRule rule) {
  // The owner comes first: another account could change the mode back at will.
  if (info.st_uid != geteuid()) return std::string("belongs to another account");
  if (rule == PrivateRule::RefuseOpen && (info.st_mode & 077) != 0) {
    char mode[8];
    // The text needs five bytes at most: 0755 is printed as "0755", and its end mark follows.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return "is open to other accounts (mode " + std::string(mode) + ")";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> private_objection(const Handle& folder, PrivateRule rule) {
  struct stat info {};
  if (fstat(folder.fd.get(), &info) != 0) return "cannot be looked at: " + common::last_system_error_text();
  // Another account's folder is refused here, before any repair is tried.
  if (auto why = objection_of(info, rule)) return why;
  // Under this rule a folder of mode 0755 is set to 0700 and then accepted.
  if (rule == PrivateRule::RepairOpen && (info.st_mode & 077) != 0 && fchmod(folder.fd.get(), S_IRWXU) != 0) {
    return "cannot be closed to other accounts: " + common::last_system_error_text();
  }
  return std::nullopt;
}

namespace {

// How many links the way may take, as the kernel allows.
constexpr int kMaxLinksOnTheWay = 40;

bool is_users_or_administrators(uid_t owner) { return owner == geteuid() || owner == 0; }

// What lets another account change the folder `info` ("belongs to another account"), or none;
// a sticky folder open to all is theirs only for what they own in it.
std::optional<std::string> changeable_by_others(const struct stat& info) {
  if (!is_users_or_administrators(info.st_uid)) return std::string("belongs to another account");
  // Mode 0775 is refused, while 01777, as /tmp has, passes: there the sticky bit keeps others from
  // renaming or removing what is not theirs.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return std::string("is open to changes by other accounts");
  }
  return std::nullopt;
}

std::vector<std::string> components_of(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Without a further slash the end is the path's own, and the next start lies past it. Empty
    // pieces are dropped: "/home//a" gives "home" and "a".
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// Walks the way from the top, one name at a time, and expands links itself, so that the folders a
// link passes through are judged too. A relative path would be walked from "/" as well, so `path`
// should be absolute. None means that no objection was found.
std::optional<std::string> way_not_private(const std::string& path) {
  const auto refused = [](const std::string& where, const std::string& why) {
    return "lies below " + where + ", which " + why;
  };
  std::vector<std::string> ahead = components_of(path);
  std::reverse(ahead.begin(), ahead.end());  // the next one at the back
  std::string walked = "/";
  // O_PATH asks for no right to read the folders on the way, only to pass through them.
  UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!folder.valid() || fstat(folder.get(), &info) != 0)
    return refused(walked, "cannot be looked at: " + common::last_system_error_text());
  int links = 0;
  // Below a folder of the user's that no one else may even enter, nothing is in others' reach
  // (a group-writable folder there, as a umask of 002 makes, included): until the way climbs
  // out of it again by ".." or a link from the top.
  bool shielded = false;
  while (!ahead.empty()) {
    if (!shielded) {
      // `info` describes the folder now stood in; it is judged before a name in it is relied on.
      if (auto why = changeable_by_others(info)) return refused(walked, *why);
      shielded = info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    }
    // Unless shielded, write bits that passed the check above imply the sticky bit.
    const bool sticky_open = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const std::string name = std::move(ahead.back());
    ahead.pop_back();
    if (name == ".") continue;
    // The shield covers only what lies below its folder; the folder climbed to is judged afresh on
    // the next turn.
    if (name == "..") shielded = false;
    const std::string next = walked == "/" ? "/" + name : walked + "/" + name;
    struct stat entry {};
    if (fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
      return refused(next, "cannot be looked at: " + common::last_system_error_text());
    // In a sticky folder open to all, another account's entry is theirs to change.
    if (sticky_open && name != ".." && !is_users_or_administrators(entry.st_uid))
      return refused(next, "belongs to another account");
    if (S_ISLNK(entry.st_mode)) {
      if (++links > kMaxLinksOnTheWay) return refused(next, "takes too many links");
      std::string target(static_cast<std::size_t>(entry.st_size) + 1, '\0');
      const ssize_t length = readlinkat(folder.get(), name.c_str(), target.data(), target.size());
      // The buffer has one byte more than the size just seen, so a target that has grown since
      // fills it and is refused instead of being cut: for a size of 5, a length of 6 is too much.
      if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return refused(next, "cannot be read as a link");
      target.resize(static_cast<std::size_t>(length));
      std::vector<std::string> parts = components_of(target);
      // The next name is at the back, so the target goes in reversed: with "c" still ahead, a link
      // to "a/b" leaves c, b, a, and "a" is taken next. A relative target goes on from the folder
      // that holds the link.
      ahead.insert(ahead.end(), parts.rbegin(), parts.rend());
      if (target.starts_with("/")) {
        UniqueFd top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        // After the swap `top` holds the folder left behind and closes it at the end of the block.
        std::swap(folder, top);
        walked = "/";
        shielded = false;
        if (!folder.valid() || fstat(folder.get(), &info) != 0)
          return refused(walked, "cannot be looked at: " + common::last_system_error_text());
      }
      continue;
    }
    // The entry may have been exchanged since it was looked at. A link put in its place is not
    // followed, and `info` is read from the opened folder, so the next check judges what was
    // really entered.
    UniqueFd entered(openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!entered.valid() || fstat(entered.get(), &info) != 0) {
      return refused(next, "cannot be looked at: " + common::last_system_error_text());
    }
    folder = std::move(entered);
    // Kept for the messages only: ".." turns "/home/u" into "/home", and at the top stays "/".
    walked = name == ".." ? common::path_rules::parent(walked).value_or("/") : next;
  }
  if (shielded) return std::nullopt;
  // The loop judges a folder only before taking a name from it, so the last one is left to judge
  // here.
  if (auto why = changeable_by_others(info)) return refused(walked, *why);
  return std::nullopt;
}

}  // namespace system

std::optional<std::string> private_folder_objection(const std::string& path, PrivateRule rule) {
  auto folder = posix::open_private_folder(path, rule);
  if (!folder) return folder.error().text;
  return std::nullopt;
}

}  // namespace platform::confined_folder

namespace platform::posix {

// Links may lead to the parent, but the last name must be a real folder. The rule is applied to
// the open descriptor and that same descriptor is returned, so the caller works in the very folder
// that was judged, even if its name has since gone to another.
Result<UniqueFd> open_private_folder(const std::string& path, confined_folder::PrivateRule rule) {
  namespace system = confined_folder::system;
  const auto parent = common::path_rules::parent(path);
  const std::string name = common::path_rules::file_name(path);
  if (!parent || !system::plain_name(name)) return fail("names no folder inside another one");
  auto folder = system::open_root(*parent);
  if (!folder) return fail("cannot be looked at: " + folder.error().text);
  auto entered = system::enter(**folder, name);
  if (!entered) return fail("cannot be looked at: " + entered.error().text);
  // enter answers Missing without a failure text, so the text is made from the error it stands
  // for.
  if (*entered == system::Entry::Missing) return fail("cannot be looked at: " + common::system_error_text(ENOENT));
  if (*entered == system::Entry::Blocked) return fail("is a link or something other than a folder");
  if (auto why = system::private_objection(**folder, rule)) return fail(*why);
  return std::move((*folder)->fd);
}

}  // namespace platform::posix
