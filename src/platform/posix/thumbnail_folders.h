// The thumbnail cache's folders, held to being the user's alone as the freedesktop standard
// asks (0700): another account that could enter one could swap a thumbnail being written for a
// link to any of the user's files, or have the user's views show pictures of its choosing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/confined_folder.h"

namespace platform::posix {

// The folder `parts` below `cache`/thumbnails ({"normal"}, {"fail", "<program>-<version>"}),
// each folder from "thumbnails" down made when missing and held to being the user's alone
// (Folder::open_private): one of the user's own that lets others in is closed to them first; a
// link, or a folder of another account, is refused with a text that names it and why.
Result<confined_folder::Folder> open_thumbnail_folder(const std::string& cache, const std::vector<std::string>& parts);

// At most `max_bytes` of the file at `path` in a folder opened so, never through a link.
Result<std::string> read_thumbnail_file(const std::string& path, std::uint64_t max_bytes);

}  // namespace platform::posix
