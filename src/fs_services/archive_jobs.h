// The work of packing and unpacking one archive: zip (and, unpacking, RAR) in-process, other
// formats through an installed archiver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dispatch/transfer_progress.h"
#include "common/result.h"
#include "fs_services/pack_report.h"
#include "fs_services/unpack_report.h"

namespace fs_services {

struct PackRequest {
  std::vector<std::string> sources;
  std::string dest_path;
  std::string format;  // exactly "zip" packs in-process
  std::optional<std::string> tool_path;
};

// Packs `request.sources` into a temporary file that then takes the name `request.dest_path`,
// or "stem (n).ext" when that is taken: an existing file is never replaced. Answers where the
// archive went and what was left out of it; a run that makes no archive fails. After a failure
// the temporary file is removed, so no unfinished archive is left.
Result<PackReport> create_archive_worker(const PackRequest& request, dispatch::ProgressTracker& tracker);

// Creates `dest_dir` (or "name (n)" beside it when that is taken, so no file already there is
// written over), then unpacks `archive_path` into it: a ".zip" name (any letter case)
// in-process, a ".rar" one (or a later part of a RAR set named name.r00…) too where the system
// reads RAR and `tool_path` is no RAR archiver of its own, anything else through `tool_path`.
// Answers the folder it made and what was left out. After a failure the folders it made and
// wrote nothing into are gone again; after an archiver's failure the folder made for it too,
// with what the archiver wrote there.
Result<UnpackReport> extract_archive_worker(const std::string& archive_path, const std::string& dest_dir,
                                            const std::optional<std::string>& tool_path,
                                            dispatch::ProgressTracker& tracker);

}  // namespace fs_services
