/*
 * Streams one cloud file from the provider into a pending local file. google_download_file checks
 * the destination and the id, builds the request and lets http::stream drive a DownloadRun:
 * on_head judges the status and creates the file, on_chunk appends to it, and finish commits it or
 * turns the ending into a failure. A callback that returns false ends the exchange and has left
 * its reason in `error_`, which finish reads first.
 */
#include "cloud_drive/file_download.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include "cloud_drive/download_destination.h"
#include "common/percent_coding.h"
#include "common/system_error.h"
#include "platform/confined_folder.h"

namespace cloud_drive {
namespace {

namespace http = platform::http;
namespace confined = platform::confined_folder;

// One run from the provider's answer on: the pending file, the progress.
class DownloadRun {
 public:
  // Keeps references to the app, the request and the clock, so all three must outlive the run;
  // only the destination is its own.
  DownloadRun(dispatch::AppHandle& app, const DownloadRequest& download, DestinationInFolder destination,
              const dispatch::ProgressClock& clock)
      : app_(app), download_(download), destination_(std::move(destination)), clock_(clock) {}

  // The status is judged before anything touches the disk, so the body of an error reply never
  // reaches a file. A 401 is singled out to keep its kind, Unauthorized.
  bool on_head(const http::ResponseHead& head) {
    if (head.status == 401) return stop(token_refused());
    if (head.status != 200) return stop("Download failed with status " + std::to_string(head.status));
    if (cancelled()) return stop(Failure::cancel());
    // The complete file would only fail to take a folder's place at the end.
    std::error_code ignored;
    if (std::filesystem::is_directory(download_.dest_path, ignored))
      return stop("Cannot create file: " + common::system_error_text(EISDIR));
    auto folder = open_destination_folder(destination_);
    if (!folder) return stop(folder.error().within("Cannot create file: "));
    // Two layers: a failure of the call itself, and an empty value when something other than a
    // plain file is in the way.
    auto file = folder->create_file({destination_.name});
    if (!file) return stop(file.error().within("Cannot create file: "));
    if (!*file) return stop("Cannot create file: a folder or a link stands at the destination");
    file_.emplace(std::move(**file));
    progress_.emplace(app_.shell, download_.op_id, download_.cancel, clock_);
    // One file; an unknown length is given as 0.
    progress_->set_totals(1, head.content_length.value_or(0));
    return true;
  }

  // Relies on `file_` and `progress_`, which exist only once on_head has returned true.
  bool on_chunk(std::string_view chunk) {
    if (cancelled()) return stop(Failure::cancel());
    if (auto written = file_->write(chunk.data(), chunk.size()); !written)
      return stop(written.error().within("Cannot write file: "));
    progress_->advance(0, chunk.size(), download_.file_name);
    return true;
  }

  bool cancelled() const { return download_.cancel->load(); }

  // The answer once the exchange has ended as `outcome` says.
  Result<std::string> finish(const http::StreamOutcome& outcome) {
    // Must come before the switch: a stop by a callback would otherwise fall through to the commit
    // and put a partial file in place.
    if (error_) return fail(*error_);
    switch (outcome.end) {
      case http::StreamEnd::Cancelled: return fail(Failure::cancel());
      case http::StreamEnd::Failed:
        return fail(
            (outcome.failure->at == http::FailedAt::Request ? "Download request failed: " : "Download stream error: ") +
            outcome.failure->text);
      case http::StreamEnd::Stopped:
      case http::StreamEnd::Complete: break;
    }
    // Only here does the body take its place at the destination; each return above leaves the
    // pending file uncommitted.
    if (auto placed = file_->commit(); !placed) return fail(placed.error().within("Cannot write file: "));
    return download_.dest_path;
  }

 private:
  bool stop(std::string error) { return stop(Failure{FailureKind::Failed, std::move(error)}); }
  // Returns false so that a callback can record its reason and end the exchange in one statement.
  bool stop(Failure error) {
    error_ = std::move(error);
    return false;
  }

  dispatch::AppHandle& app_;
  const DownloadRequest& download_;
  DestinationInFolder destination_;
  const dispatch::ProgressClock& clock_;
  std::optional<Failure> error_;
  std::optional<confined::PendingFile> file_;
  std::optional<dispatch::ProgressTracker> progress_;
};

}  // namespace

Result<std::string> google_download_file(const CloudConfig& config, dispatch::AppHandle& app,
                                         const DownloadRequest& download, const dispatch::ProgressClock& clock) {
  auto destination = check_download_destination(download.dest_path);
  if (!destination) return fail(destination.error());
  // An empty id or a dot segment would name the files collection itself, not a file in it.
  if (download.file_id.empty() || download.file_id == "." || download.file_id == "..") {
    return fail("Download request failed: the file id is not a file's id");
  }
  // Encoding keeps a "/" or "?" inside the id from changing the address. Dots are left as they are
  // by percent-encoding, which is why the dot segments are refused above.
  http::Request request =
      http::get_request(config.files_endpoint + "/" + common::percent_encode(download.file_id) + "?alt=media");
  http::add_bearer(request, download.access_token);
  request.timeouts = config.timeouts;
  // A file may rightly take long: its silence limit and the user's cancel bound it.
  request.timeouts.total = std::chrono::seconds(0);

  DownloadRun run(app, download, std::move(*destination), clock);
  // This and the two callbacks hold `run` by reference, so it must live until http::stream
  // returns. Polling the flag here lets a cancel act between chunks as well.
  request.should_stop = [&run] { return run.cancelled(); };
  const auto outcome = http::stream(request, {[&run](const http::ResponseHead& head) { return run.on_head(head); },
                                              [&run](std::string_view chunk) { return run.on_chunk(chunk); }});
  return run.finish(outcome);
}

}  // namespace cloud_drive
