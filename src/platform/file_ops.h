// Changing single items: folders, exclusive creation, renames, deletes and plain copies. Where the
// disk refuses a name or path that a creation or rename gives it as too long, the failure is of
// the kind TooLong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace platform {

// Creates `path` with all missing parents; an existing folder is success.
Result<void> create_folders(const std::string& path);

// Creates `path` exclusively and writes `content`; answers false, touching nothing, when
// anything (a dangling link included) already stands there. A failed write leaves nothing.
Result<bool> create_new_file(const std::string& path, std::string_view content);

// Renames `from` to `to` within one volume. An existing file at `to` is replaced, an existing
// folder never is (that fails); fails across volumes.
Result<void> rename_item(const std::string& from, const std::string& to);

// The longest entry name, in bytes, that the file system of `folder` takes (255 when it does
// not say).
std::size_t longest_name_in(const std::string& folder);

// Renames `from` to `to` only when nothing stands at `to` (fails otherwise).
Result<void> rename_no_replace(const std::string& from, const std::string& to);

// Deletes one non-folder item (a link is removed, not its target).
Result<void> remove_file(const std::string& path);

// Deletes `path` with everything below it. Links met inside, or at `path` itself, are removed
// as links; their targets are left alone.
Result<void> remove_tree(const std::string& path);

}  // namespace platform
