// Downloading one cloud file into a local file, with progress events and cancellation.
#pragma once

#include <string>

#include "cloud_drive/cloud_config.h"
#include "dispatch/app_handle.h"
#include "dispatch/transfer_progress.h"

namespace cloud_drive {

struct DownloadRequest {
  std::string op_id;
  std::string file_id;
  std::string file_name;
  std::string access_token;
  std::string dest_path;
  dispatch::CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);  // set to stop the run
};

// Fetches the file's content into `dest_path` (a path that google_dest_path gave). The body is
// written under a hidden name beside it and takes its place only when complete, so a failed or
// cancelled run leaves nothing and never empties a file already there. Stops as soon as it
// finds `cancel` set, before the provider has answered too; "transfer-progress" events (under
// `op_id`) at most every 100 ms. Answers `dest_path`; a refused token and a cancel fail as
// their kinds (Unauthorized, Cancelled).
Result<std::string> google_download_file(const CloudConfig& config, dispatch::AppHandle& app,
                                         const DownloadRequest& download,
                                         const dispatch::ProgressClock& clock = std::chrono::steady_clock::now);

}  // namespace cloud_drive
