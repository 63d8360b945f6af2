// Unpacking a zip archive in-process, entry by entry, confined to the destination folder.
#pragma once

#include <string>

#include "fs_services/job_result.h"
#include "fs_services/transfer_progress.h"

namespace fs_services {

// Writes the entries of `archive_path` below the existing folder `dest_dir`. Entries that
// would land outside it (unsafe names, links, links already in the way) or that inflate
// beyond what their compressed size allows are skipped. Fails as cancelled when asked to
// stop; what was written stays, and no file is left half-written.
JobResult<void> unpack_zip(const std::string& archive_path, const std::string& dest_dir, ProgressTracker& tracker);

}  // namespace fs_services
