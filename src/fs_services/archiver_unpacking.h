// Unpacking through an installed archiver, and what its output says it left out.
#pragma once

#include <string>

#include "common/result.h"
#include "fs_services/external_archiver.h"
#include "fs_services/unpack_report.h"

namespace fs_services {

// Runs `archiver` to unpack `archive_path` into the existing folder `dest_dir`. 7-Zip refuses
// links it deems dangerous (with ".." or a root in the target), writing an empty file in their
// place and ending with status 2: those stand-ins are taken away and the links named in the
// answer, and when they were its only errors the run succeeds. A link to an absolute path,
// which 7-Zip re-points into the folder, is taken away and named as one that points outside.
// A run that fails because an entry lay behind a link of the archive (which 7-Zip does not write
// through) says which entry. Otherwise as `run_archiver`.
Result<UnpackReport> unpack_with_archiver(const Archiver& archiver, const std::string& archive_path,
                                          const std::string& dest_dir);

}  // namespace fs_services
