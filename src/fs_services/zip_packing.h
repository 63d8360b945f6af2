// Packing files and folders into a zip archive in-process, streaming each file.
#pragma once

#include <string>
#include <vector>

#include "fs_services/job_result.h"
#include "fs_services/transfer_progress.h"

namespace fs_services {

// Packs `sources` (folders with everything below them) into `dest_path`. The archive is
// built beside `dest_path` and takes its place when finished, so a source named by
// `dest_path` is read intact. Fails as cancelled when asked to stop, leaving `dest_path` as it
// was; after other failures during listing the entries added so far are kept.
JobResult<void> pack_zip(const std::vector<std::string>& sources, const std::string& dest_path,
                         ProgressTracker& tracker);

}  // namespace fs_services
