// Unpacking a RAR archive in-process, where the system reads RAR itself, with the same rules
// as zips: confined to the destination folder, and what is left out named.
#pragma once

#include <string>

#include "common/result.h"
#include "dispatch/transfer_progress.h"
#include "fs_services/unpack_report.h"

namespace fs_services {

// Writes the entries of `archive_path` below the existing folder `dest_dir`; the first part of
// a multi-volume set is read with the parts beside it. Unsafe names, links that point out,
// entries in the way, hard links and entries that cannot be read (encrypted, or of a method the
// reader lacks) are left out and named in the answer; a damaged archive fails the run, as does
// one on which the reader stops advancing (the same entry again, nothing more read). Fails
// before writing anything when a part of the set is missing or is not its first, when even the
// names need a password, and when a password guards a solid archive (which holds up every entry
// after the first it guards). Fails as cancelled when asked to stop; what was written stays.
Result<UnpackReport> unpack_rar(const std::string& archive_path, const std::string& dest_dir,
                                dispatch::ProgressTracker& tracker);

}  // namespace fs_services
