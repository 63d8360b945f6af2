/*
 * Creates, renames and removes files and folders, answering failures as results. Removing a tree
 * opens its top folder, then remove_contents and remove_entry call each other downwards through
 * open folder handles rather than full paths, and each folder is removed once it is empty. The two
 * share a list of the folders they are inside of. Work done before a failure is not undone.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/dir_listing.h"
#include "platform/posix/no_replace_rename.h"
#include "platform/posix/posix_fd.h"

namespace platform {
namespace {

// The failure of the call that just failed, whose errno tells a name or path too long apart.
tl::unexpected<Failure> failed_call() {
  const int code = errno;
  // errno is copied first, before building the message can change it.
  return fail(code == ENAMETOOLONG ? FailureKind::TooLong : FailureKind::Failed, common::system_error_text(code));
}

// Identities of the folders on the way down, so that a bind mount of an ancestor ends.
using Ancestors = std::vector<FileId>;

Result<void> remove_contents(const Directory& folder, Ancestors& ancestors);

Result<void> remove_entry(const Directory& folder, const DirEntryName& entry, Ancestors& ancestors) {
  auto info = folder.info_of(entry.name);
  if (!info) return fail(info.error());
  if (info->kind != FileKind::Directory) return folder.remove(entry.name, false);
  auto child = folder.open_child(entry.name);
  if (!child) return fail(child.error());
  auto opened = child->self_info();
  if (!opened) return fail(opened.error());
  for (const auto& seen : ancestors) {
    // Compared with the folders above only, so the list grows with depth, not with the size of the
    // tree. A match means the way down has led back into itself and would not end.
    if (seen == opened->id) return fail(common::system_error_text(ELOOP));
  }
  ancestors.push_back(opened->id);
  auto emptied = remove_contents(*child, ancestors);
  // Popped before the result is looked at, so the list is right for the next sibling.
  ancestors.pop_back();
  if (!emptied) return emptied;
  return folder.remove(entry.name, true);
}

Result<void> remove_contents(const Directory& folder, Ancestors& ancestors) {
  for (const auto& entry : folder.read_names()) {
    if (auto removed = remove_entry(folder, entry, ancestors); !removed) return removed;
  }
  return {};
}

}  // namespace

Result<void> create_folders(const std::string& path) {
  struct stat data {};
  if (stat(path.c_str(), &data) == 0) {
    if (S_ISDIR(data.st_mode)) return {};
    return fail(common::system_error_text(EEXIST));
  }
  // Goes up until a folder exists, then makes them on the way back: with only /a there, /a/b/c
  // makes /a/b first, then c.
  if (auto above = common::path_rules::parent(path)) {
    if (auto made = create_folders(*above); !made) return made;
  }
  // Someone else may make the folder between the stat and the mkdir; EEXIST is success as long as
  // a folder is there.
  if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && stat(path.c_str(), &data) == 0 && S_ISDIR(data.st_mode))) {
    return failed_call();
  }
  return {};
}

Result<bool> create_new_file(const std::string& path, std::string_view content) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.valid()) {
    // With O_EXCL an existing entry, even a dangling link, is left untouched and answered as
    // false, not as a failure.
    if (errno == EEXIST) return false;
    return failed_call();
  }
  // What a full disk refuses is taken back, so that no empty or cut entry stays at the name.
  if (!write_all(file.get(), content.data(), content.size()) || file.reset() != 0) {
    // Taken before the unlink, which may set errno anew.
    const std::string cause = common::last_system_error_text();
    ::unlink(path.c_str());
    return fail(cause);
  }
  return true;
}

Result<void> rename_item(const std::string& from, const std::string& to) {
  struct stat source {};
  if (lstat(from.c_str(), &source) != 0) return fail(common::last_system_error_text());
  struct stat target {};
  const bool target_is_folder = lstat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  // Both names can lead to one folder, as when only the case changes on a file system that ignores
  // it.
  const bool same_item = target_is_folder && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
  // POSIX would replace an empty folder with a folder; an existing folder is never replaced here.
  if (target_is_folder && !same_item) return fail(common::system_error_text(EEXIST));
  if (S_ISDIR(source.st_mode)) return rename_no_replace(from, to);
  // Anything but a folder replaces a file or link that is already at `to`.
  if (::rename(from.c_str(), to.c_str()) != 0) return failed_call();
  return {};
}

std::size_t longest_name_in(const std::string& folder) {
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf answers -1 for an error or for no limit; 255 stands in for both.
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

Result<void> rename_no_replace(const std::string& from, const std::string& to) {
  if (posix::rename_without_replacing(from.c_str(), to.c_str()) != 0) return failed_call();
  return {};
}

Result<void> remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return fail(common::last_system_error_text());
  return {};
}

Result<void> remove_tree(const std::string& path) {
  // A link is not followed, so it is unlinked itself and its target stays.
  auto own = query_file_info(path, Links::DontFollow);
  if (!own) return fail(own.error());
  if (own->kind != FileKind::Directory) return remove_file(path);
  auto folder = Directory::open(path);
  if (!folder) return fail(folder.error());
  auto opened = folder->self_info();
  if (!opened) return fail(opened.error());
  // Swapped for a link since the query: remove nothing through it.
  if (opened->id != own->id) return fail(common::system_error_text(ELOOP));
  // The top folder starts the list, so a mount of it further down is caught too.
  Ancestors ancestors{opened->id};
  if (auto emptied = remove_contents(*folder, ancestors); !emptied) return emptied;
  if (::rmdir(path.c_str()) != 0) return fail(common::last_system_error_text());
  return {};
}

}  // namespace platform
