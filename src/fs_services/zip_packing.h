// Packing files and folders into a zip archive in-process, streaming each file.
#pragma once

#include <string>
#include <vector>

#include "dispatch/transfer_progress.h"
#include "common/result.h"
#include "fs_services/pack_report.h"

namespace fs_services {

// Packs `sources` (folders with everything below them) into the new file `dest_path`, after
// finding and counting all of it (the events carry the totals). Each entry keeps its item's
// date and mode, and a link is stored as a link; pipes, devices and sockets are left out and named in
// the answer. Fails as cancelled when asked to stop; a folder or file that cannot be read fails
// the run with its path, and so does a run that would pack nothing. After any failure
// `dest_path` may hold an unfinished archive, which the caller removes.
Result<PackReport> pack_zip(const std::vector<std::string>& sources, const std::string& dest_path,
                            dispatch::ProgressTracker& tracker);

}  // namespace fs_services
