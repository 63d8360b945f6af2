// Copying and moving files and folders into one destination folder, with a conflict policy,
// progress events and cancellation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "dispatch/transfer_progress.h"

namespace fs_services {

enum class ConflictMode { Overwrite, Rename, Skip };

// "skip" and "rename" exactly; any other text overwrites.
ConflictMode conflict_mode_from(std::string_view text);

struct TransferResult {
  bool cancelled = false;
  std::uint64_t skipped = 0;
};

void to_json(Json& json, const TransferResult& result);

struct TransferRequest {
  std::vector<std::string> sources;
  std::string destination;
  bool is_move = false;
  ConflictMode conflict = ConflictMode::Overwrite;
};

// Plans every source first (nothing changes when planning fails), counts the totals, then
// moves by renaming where it can and copies where it must, the sources' small files together
// (a failure or a cancel stops what is not yet under way). A cancel answers `cancelled`.
Result<TransferResult> run_transfer(const TransferRequest& request, dispatch::ProgressTracker& tracker);

// True when a path counts as occupied.
using PathTaken = std::function<bool(const std::string&)>;

// `folder` joined with `name` if that is free, else with the first free "stem (n).ext" for n >= 2.
std::string free_destination_path(const std::string& folder, const std::string& name, const PathTaken& taken);

struct FileCounts {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Files (links included, folders not) and bytes below `path`, links not followed; stops
// early once `tracker` is cancelled.
FileCounts count_files_and_bytes(const std::string& path, const dispatch::ProgressTracker& tracker);

}  // namespace fs_services
