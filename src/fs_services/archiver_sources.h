// What an archiver is handed to pack: the sources less the items no archive holds, which are
// left out before it sees them and named in the answer.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/pack_report.h"

namespace fs_services {

struct ArchiverSources {
  std::vector<std::string> sources;   // the sources to hand over
  std::vector<std::string> excluded;  // names in the archive of special items below them
  PackReport report;                  // each special item, by its name in the archive
};

// Sorts `sources` and, with `look_below`, everything below them, links not followed: pipes,
// devices and sockets go into the report, those below a source also into `excluded`.
ArchiverSources sort_out_special_items(const std::vector<std::string>& sources, bool look_below);

// The text of a 7-Zip list file (read with -scsUTF-16LE) that names each of `names` exactly:
// UTF-16LE, each name quoted, so that spaces at its ends stay, and (with -spd) taken without
// wildcards. 7-Zip on Unix carries each byte of an ill-formed UTF-8 sequence, and of a
// character in U+EF80..U+EFFF, as U+EF00 plus the byte; `unix_names` says it runs there. A name
// holding a line break cannot be listed and fails.
Result<std::string> sevenzip_list_text(const std::vector<std::string>& names, bool unix_names);

}  // namespace fs_services
