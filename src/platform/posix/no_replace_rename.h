// Renaming onto a name only where nothing stands there, as the system's calls answer.
#pragma once

namespace platform::posix {

// 0, or -1 with errno set (EEXIST where something stands at `to`). Where the file system has
// no no-replace rename, `to` is claimed first, by a hard link or else by making it exclusively
// and then renaming over it: two claims of one name never both win, though a program that
// replaces names unasked may still replace the claim.
int rename_without_replacing(const char* from, const char* to);

}  // namespace platform::posix
