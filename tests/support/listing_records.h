// The entry records the page makes of a listing's answer (fs_services/listing_answer.h), as
// Json objects with the fields of fs_services::FileEntry, for tests that read listings.
#pragma once

#include <chrono>
#include <string>

#include "common/json.h"
#include "fs_services/entry_times.h"
#include "fs_services/listing_answer.h"

namespace test_support {

// Rebuilds full entry objects from a compact answer whose first element is a header and whose
// other elements are rows of cells: the header gives the folder and the table of kinds, which each
// row completes with its own name, flags, size and times.
inline Json listing_records(const Json& answer) {
  using namespace fs_services;
  const auto instant = [](const Json& seconds) {
    return platform::FileTime{std::chrono::sys_seconds(std::chrono::seconds(seconds.get<std::int64_t>()))};
  };
  const Json& header = answer.at(0);
  Json records = Json::array();
  // Row 0 is the header, so an answer holding nothing else gives an empty array.
  for (std::size_t at = 1; at < answer.size(); ++at) {
    const Json& row = answer[at];
    const unsigned flags = row.at(1).get<unsigned>();
    // Cell 5 is an index into the shared kinds, each an extension and a MIME type; an index past
    // the table throws here.
    const Json& kind = header.at("kinds").at(row.at(5).get<std::size_t>());
    // The path is the folder and the name joined as they are, so the header's folder must end in a
    // separator: "/a/" and "b" give "/a/b". A null time becomes an empty string.
    records.push_back(Json{
        {"name", row.at(0)},
        {"path", header.at("folder").get<std::string>() + row.at(0).get<std::string>()},
        {"is_dir", (flags & row_flags::folder) != 0},
        {"is_hidden", (flags & row_flags::hidden) != 0},
        {"size", row.at(2)},
        {"modified", row.at(3).is_null() ? std::string() : format_display_time(instant(row.at(3)))},
        {"modified_sort", row.at(3).is_null() ? std::string() : format_sort_time(instant(row.at(3)))},
        {"created", row.at(4).is_null() ? std::string() : format_display_time(instant(row.at(4)))},
        {"extension", kind.at(0)},
        {"mime_type", kind.at(1)},
        {"is_symlink", (flags & row_flags::link) != 0},
        {"readonly", (flags & row_flags::readonly) != 0},
        {"not_answering", (flags & row_flags::not_answering) != 0},
    });
  }
  return records;
}

}  // namespace test_support
