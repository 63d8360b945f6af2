// What each call on the user's items touches, read from its arguments before it runs: a change
// waits only for earlier ones whose paths meet its own, and every call counts against the
// volumes it touches.
#pragma once

#include "dispatch/change_scope.h"

namespace fs_services::item_change_scopes {

// «path» joined with «name»: what a new folder or file becomes.
dispatch::ChangeScope created(const Json& args);
// «oldPath» and the path of «newName» beside it.
dispatch::ChangeScope renamed(const Json& args);
// Each of «paths».
dispatch::ChangeScope deleted(const Json& args);
// Each of «sources» and its namesake in «destination».
dispatch::ChangeScope transferred(const Json& args);
// The «originalPaths» the items go back to; without them any path may be one, so everywhere.
dispatch::ChangeScope restored(const Json& args);
// Each of «sources» and the archive «destPath» they are packed into.
dispatch::ChangeScope packed(const Json& args);
// The «archivePath» and all of «destDir», which the entries are unpacked into.
dispatch::ChangeScope unpacked(const Json& args);
// «path»: what a listing, a search, a preview or a thumbnail reads.
dispatch::ChangeScope at_path(const Json& args);

}  // namespace fs_services::item_change_scopes
