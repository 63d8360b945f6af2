// The system calls that the confined folder's rules (confined_folder.cpp) stand on; each
// system's half defines them with its own Handle.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/confined_folder.h"

namespace platform::confined_folder::system {

// The folder at `path`, links on the way followed.
Result<HandlePtr> open_root(const std::string& path);
// A handle of its own on the same folder.
Result<HandlePtr> duplicate(const Handle& folder);

// True when `name` can only name an entry directly inside a folder.
bool plain_name(const std::string& name);

enum class Entry { Entered, Missing, Blocked };
// Moves `folder` on to its entry `name` without following a link there: Missing when nothing
// stands there, Blocked when a link or something other than a folder does.
Result<Entry> enter(Handle& folder, const std::string& name);
// Makes the folder `name` inside `folder`: false when anything had the name already.
Result<bool> make_folder(const Handle& folder, const std::string& name, Access access);

// Makes the new file `name` inside `folder`, never through a link; none when anything already
// has the name. `permissions` as Folder::create_file takes them.
Result<std::optional<HandlePtr>> create_new_file(const Handle& folder, const std::string& name, Access access,
                                                 std::optional<unsigned> permissions);
// Makes the link `name` inside `folder` with the text `target`; never replaces anything.
Result<LinkMade> make_link(const Handle& folder, const std::string& name, const std::string& target);
// Deletes `name` inside `folder` when it is an empty regular file (not a link); answers whether it did.
Result<bool> remove_empty_file(const Handle& folder, const std::string& name);
// When the open folder `folder` was last changed; none where it cannot be told.
std::optional<std::chrono::system_clock::time_point> modified_of(const Handle& folder);
// Dates the open file or folder `item`, and the link `name` inside `folder`; where the file
// system keeps no date, nothing.
void set_modified(Handle& item, std::chrono::system_clock::time_point modified);
void set_link_modified(const Handle& folder, const std::string& name, std::chrono::system_clock::time_point modified);
// Takes from the open folder `folder` the read, write and run bits that `permissions` lacks;
// where the system has no such bits, nothing.
void narrow_permissions(Handle& folder, unsigned permissions);
// Writes at least one of `size` bytes; answers how many.
Result<std::size_t> write_some(Handle& file, const char* data, std::size_t size);
// Gives `file`, written as `temporary` inside `folder`, the name `name` there, replacing a file
// (or link) of that name. The file may be closed by then, whether it succeeds or not.
Result<Placed> place(const Handle& folder, Handle& file, const std::string& temporary, const std::string& name);
// Deletes the file `temporary` inside `folder`, which `file` holds open.
void discard(const Handle& folder, HandlePtr file, const std::string& temporary);

// What keeps `folder` from being the user's alone under `rule`, or none. Under RepairOpen, one
// of the user's own that lets others in is closed to them first: through `folder` itself, never
// by a path that could name another folder by then.
std::optional<std::string> private_objection(const Handle& folder, PrivateRule rule);

// What lets another account change the way to the folder `path` ("lies below …, which belongs
// to another account", …), so that the path could come to name another folder; or none. Only
// the user and the administrator may change a folder on the way, links in it included, and in
// a folder that everyone may write to with the sticky bit (as /tmp), what comes next is theirs.
std::optional<std::string> way_not_private(const std::string& path);

}  // namespace platform::confined_folder::system
