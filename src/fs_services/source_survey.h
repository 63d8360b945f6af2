// What a transfer learns of its sources before it starts, in one look at each entry: the
// totals its progress counts to, which files are large enough to be copied on their own, and
// the times of its folders.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dispatch/transfer_progress.h"
#include "platform/file_identity.h"
#include "platform/item_times.h"

namespace fs_services {

struct SourceSurvey {
  std::uint64_t files = 0;  // every entry but folders: files, links and special files
  std::uint64_t bytes = 0;
  // Files above the pool's limit: they are limited by bandwidth, not by per-file latency.
  std::unordered_set<std::string> large_files;
  // Each folder's times as they were before the survey listed it, which sets its access time.
  std::unordered_map<std::string, platform::item_times::Times> folder_times;
};

// Adds the source at `path` (of `kind`, `size` bytes when a file) and everything below it,
// links not followed; stops early once `tracker` is cancelled.
void survey_source(const std::string& path, const platform::file_identity::Entry& entry,
                   const dispatch::ProgressTracker& tracker, SourceSurvey& survey);

}  // namespace fs_services
