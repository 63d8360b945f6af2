// The JSON text of a list of entry records, written directly: a listing of 100,000 entries
// costs far less this way than built as Json values and dumped.
#pragma once

#include <string_view>
#include <vector>

#include "common/json.h"
#include "fs_services/file_entry.h"

namespace fs_services {

// The compact JSON array of `entries`, byte for byte what the Json writer gives for records
// with the same fields in declared order; led by `head`, the text of one JSON value, where one
// is given.
common::RawJson entry_list_json(const std::vector<FileEntry>& entries, std::string_view head = {});

// Appends the JSON object of `entry` alone, as it stands in `entry_list_json`'s array.
void append_entry_json(common::RawJson::Bytes& out, const FileEntry& entry);

}  // namespace fs_services
