// What each call on the user's items touches, read from its arguments before it runs: what it
// only reads and what it writes, each path told as the place it names (item_places.h); a
// change waits only for earlier ones whose places meet its own, and every call counts against
// the volumes it touches. The item changes' scopes ask the volumes, for a bounded time, and are
// told off the window's loop; those of the lanes that keep no order are read from the texts.
#pragma once

#include "dispatch/change_scope.h"

namespace fs_services::item_change_scopes {

// Writes «path» joined with «name»: what a new folder or file becomes.
dispatch::ChangeScope created(const Json& args);
// Writes «oldPath» and the path of «newName» beside it.
dispatch::ChangeScope renamed(const Json& args);
// Writes each of «paths».
dispatch::ChangeScope deleted(const Json& args);
// Reads each of «sources», writes its namesake in «destination».
dispatch::ChangeScope copied(const Json& args);
// Writes each of «sources» and its namesake in «destination».
dispatch::ChangeScope moved(const Json& args);
// One of the two, as «isMove» says.
dispatch::ChangeScope transferred(const Json& args);
// Writes the «originalPaths» the items go back to; without them any path may be one, so everywhere.
dispatch::ChangeScope restored(const Json& args);
// Reads each of «sources», writes the archive «destPath» they are packed into.
dispatch::ChangeScope packed(const Json& args);
// Reads the «archivePath», writes all of «destDir», which the entries are unpacked into.
dispatch::ChangeScope unpacked(const Json& args);
// Reads «path»: what a listing, a search, a preview or a thumbnail reads; by its text.
dispatch::ChangeScope at_path(const Json& args);
// Reads each of «sources» and its namesake in «destination», by their texts.
dispatch::ChangeScope conflicts_checked(const Json& args);

}  // namespace fs_services::item_change_scopes
