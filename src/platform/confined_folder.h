// Writing below one folder without ever leaving it: paths are given as name components and
// no link met on the way is followed, so nothing written through it can land elsewhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace platform::confined_folder {

// An open folder or file of the system's own kind; each system's half defines it.
struct Handle;
struct HandleRelease {
  void operator()(Handle* handle) const noexcept;
};
using HandlePtr = std::unique_ptr<Handle, HandleRelease>;

// Who may enter what is made below the folder: everyone the system's defaults let in, or only
// the user (folders 0700 and files 0600 here; on Windows what the folder's access list gives).
enum class Access { Shared, OwnerOnly };

// The ways a folder is held to being the user's alone; every check of that goes through
// `private_folder_objection` (and `Folder::open_private`, which holds its root to RefuseOpen
// unless told otherwise).
// Here "others" are the group and everyone else; on Windows, an access list that lets
// Everyone, Users or Authenticated Users write to it (reading is left to the profile's list).
enum class PrivateRule {
  // Refused when another account owns it or others may enter it.
  RefuseOpen,
  // Taken when the user owns it, whatever others may read there (a trash's bin may be 0755).
  AcceptOwned,
  // A folder the program made itself: the user's one that lets others in is closed to them.
  RepairOpen,
};

// What keeps the folder `path` (a link there is refused, not followed) from being the user's
// alone under `rule` ("belongs to another account", …), or none.
std::optional<std::string> private_folder_objection(const std::string& path, PrivateRule rule);

// How a finished file took its name: as a new one, or in place of a file (or link) there.
enum class Placed { New, ReplacedAnother };

// A file being written under a hidden temporary name; it takes its place only on `commit`
// and is discarded when dropped uncommitted.
class PendingFile {
 public:
  PendingFile(PendingFile&&) noexcept;
  PendingFile& operator=(PendingFile&&) noexcept;
  ~PendingFile();

  // Appends `size` bytes; fails with the system's text.
  Result<void> write(const char* data, std::size_t size);
  // Puts the file in place, replacing a file (or link) there; answers which of the two it did.
  // With `modified` it is dated then, where the file system keeps dates.
  Result<Placed> commit(std::optional<std::chrono::system_clock::time_point> modified = std::nullopt);

 private:
  friend class Folder;
  PendingFile(HandlePtr folder, HandlePtr file, std::string temporary, std::string name);
  HandlePtr folder_;
  HandlePtr file_;
  std::string temporary_;
  std::string name_;
};

// How making a link came out.
enum class LinkMade { Made, InTheWay, NotPermitted };

class Folder {
 public:
  // Opens `path` (created beforehand by the caller) as the root.
  static Result<Folder> open(const std::string& path);
  // Opens `path` as a root only the user may enter, making it in its existing parent when
  // absent. An existing one is taken only when it is a real folder, not a link, that belongs to
  // the user and lets no one else in, on a way from the top that no other account can change
  // (so that `path` keeps naming it); otherwise fails with a text that names `path` and why.
  // Under PrivateRule::RepairOpen, one of the user's own that lets others in is closed to them
  // first, on the folder opened, once the way to it has been checked.
  static Result<Folder> open_private(const std::string& path, PrivateRule rule = PrivateRule::RefuseOpen);
  // The folder `name` in this root, which open_private opened, taken and made as open_private
  // takes and makes one; it is reached from this root itself, never by a path, so it is the one
  // inside whatever becomes of the path meanwhile. Texts name it by the root's path.
  Result<Folder> open_private_folder(const std::string& name, PrivateRule rule = PrivateRule::RefuseOpen) const;
  // A new folder in this root that only the user may enter, named `prefix` and random letters:
  // made here and now, never one that was there already, and private from its start.
  Result<Folder> make_fresh_private_folder(const std::string& prefix) const;
  Folder(Folder&&) noexcept;
  Folder& operator=(Folder&&) noexcept;
  ~Folder();

  // The root's path, as it was opened or made.
  const std::string& path() const { return path_; }

  // Creates the folders `parts` below the root, existing ones accepted. Answers false,
  // creating nothing further, when a link or a non-folder is in the way.
  Result<bool> create_folders(const std::vector<std::string>& parts);
  // Starts the file `parts` below the root, creating its folders. None when a link or a
  // non-folder is in the way. `permissions` (read, write and run bits of a Unix mode; others
  // are dropped) are given to it, less the umask, where the system has them and the root is
  // shared; without them, or on Windows, it gets the system's defaults.
  Result<std::optional<PendingFile>> create_file(const std::vector<std::string>& parts,
                                                 std::optional<unsigned> permissions = std::nullopt);
  // Makes the link `parts` below the root with the text `target`, creating its folders; the
  // caller answers for where the target leads. InTheWay when a link or a non-folder is on the
  // way or anything has the name already; NotPermitted when the system lets no link be made.
  // With `modified` the link itself is dated, where the file system keeps its dates.
  Result<LinkMade> create_link(const std::vector<std::string>& parts, const std::string& target,
                               std::optional<std::chrono::system_clock::time_point> modified = std::nullopt);
  // Gives the folder `parts` below the root, reached without passing a link, the read, write
  // and run bits of `permissions` that it has (so never more than it was made with, the umask
  // taken) and the date `modified`, as far as the system keeps them; nothing where no folder
  // is there. Writing into it afterwards changes its date again.
  void settle_folder(const std::vector<std::string>& parts, std::optional<unsigned> permissions,
                     std::optional<std::chrono::system_clock::time_point> modified);
  // Deletes the file `parts` below the root when it is an empty regular file, reached without
  // passing a link; answers whether it did. Nothing is created on the way, and the folder it
  // was in keeps its date.
  Result<bool> remove_empty_file(const std::vector<std::string>& parts);

 private:
  Folder(HandlePtr root, Access access, std::string path);
  // `parent` moved on to the folder `name` in it, made when missing, held to `rule`; failures
  // name it as `path`.
  static Result<Folder> enter_private(HandlePtr parent, const std::string& name, const std::string& path,
                                      PrivateRule rule);
  // `parent` moved on to the folder `name` that was made in it, held to `rule`.
  static Result<Folder> enter_made(HandlePtr parent, const std::string& name, const std::string& path,
                                   PrivateRule rule);
  // The folder `parts` opened without following links, missing ones made when `make`; none when
  // something else is in the way (or, without `make`, nothing).
  Result<std::optional<HandlePtr>> descend(const std::vector<std::string>& parts, std::size_t count, bool make = true);
  HandlePtr root_;
  Access access_;
  std::string path_;  // as it was opened, for texts
};

}  // namespace platform::confined_folder
