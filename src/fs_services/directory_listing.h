// Listing one local folder for the page.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "fs_services/file_entry.h"

namespace fs_services {

// The entries of the folder `path`, hidden ones only when `show_hidden`, sorted folders first
// and then by lower-cased name.
Result<std::vector<FileEntry>> read_directory(const std::string& path, bool show_hidden);

// The same listing as the page's answer (listing_answer.h), written while the entries are made:
// no record of the whole folder is kept, moved or freed at the end.
Result<common::RawJson> read_directory_json(const std::string& path, bool show_hidden);

}  // namespace fs_services
