// Unpacking a zip archive in-process, entry by entry, confined to the destination folder.
#pragma once

#include <string>

#include "dispatch/transfer_progress.h"
#include "common/result.h"
#include "fs_services/unpack_report.h"

namespace fs_services {

// Writes the entries of `archive_path` below the existing folder `dest_dir`, once the sizes the
// archive announces are known to fit there. Entries that would land outside it (unsafe names,
// links pointing out, links or files of the archive in the way), entries that cannot be read
// (encrypted, or of a method neither libzip nor the system's decoders read) and entries replaced
// by a later one of the same name are named in the answer; an entry that yields more or less
// than it announced fails the run as damaged. Each entry keeps its date, a file or folder made
// on Unix its permission bits, and a file marked read-only on DOS or Windows loses its write bits.
// Fails as cancelled when asked to stop; what was written stays, and no file is left
// half-written.
Result<UnpackReport> unpack_zip(const std::string& archive_path, const std::string& dest_dir,
                                dispatch::ProgressTracker& tracker);

}  // namespace fs_services
