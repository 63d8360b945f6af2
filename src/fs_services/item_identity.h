// Which item a path names now, as a text a caller keeps to tell it apart later from another
// item that took the same name: the device and the node of the entry itself (a link not
// followed).
#pragma once

#include <optional>
#include <string>

namespace fs_services {

// "device:node" of the entry at `path`; none where nothing stands there.
std::optional<std::string> identity_of(const std::string& path);

// Why `path` is not the item of `identity` (gone, or another in its place); none when it is.
std::optional<std::string> not_that_item(const std::string& path, const std::string& identity);

}  // namespace fs_services
