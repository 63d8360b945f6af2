/*
 * Fetches the update description and downloads an installer with its detached signature.
 * download_update streams the body into a pending file in a fresh DownloadFolder, then fetches the
 * signature, and only then commits the installer and keeps the folder. An early return drops the
 * DownloadFolder, which takes the noted files with it. The stream's callbacks can only answer
 * whether to go on, so they leave their reason in local variables that are read once the stream
 * has ended.
 */
#include "install/update_fetch.h"

#include <algorithm>
#include <optional>

#include "common/utf8.h"
#include "host/http_status.h"
#include "install/installer_limit.h"
#include "install/installer_name.h"
#include "install/own_downloads.h"
#include "platform/confined_folder.h"
#include "platform/http_client.h"
#include "platform/installer.h"
#include "platform/network_address.h"

namespace install {
namespace {

namespace http = platform::http;
using platform::installer::kDetachedSignatureSize;

bool is_success(int status) { return status >= 200 && status <= 299; }

// The installer's address with ".sig" at the end of its path; its query and fragment dropped.
std::string signature_address(const std::string& url) {
  // The search for ? or # starts after the scheme, or at 0 without one. With neither mark the
  // whole address is taken: a.exe?x=1#y and a.exe both give a.exe.sig.
  const std::size_t scheme_end = url.find("://");
  const std::size_t path_end = url.find_first_of("?#", scheme_end == std::string::npos ? 0 : scheme_end + 3);
  return url.substr(0, path_end) + ".sig";
}

// The detached signature at `url`: exactly its size, whole within `deadline`, or none at all.
std::optional<std::string> fetch_signature(const std::string& url, std::chrono::seconds deadline) {
  http::Request request = http::get_request(signature_address(url));
  // Bounds the request as a whole, so a slow server cannot hold up a finished installer for
  // longer.
  request.timeouts.total = deadline;
  std::string signature;
  const http::BodyStream capped{[](const http::ResponseHead& head) { return is_success(head.status); },
                                [&](std::string_view piece) {
                                  signature.append(piece);
                                  // Stops at the first piece that goes past the size, so an
                                  // endless answer is not gathered in memory.
                                  return signature.size() <= kDetachedSignatureSize;
                                }};
  const http::StreamOutcome outcome = http::stream(request, capped);
  // Both tests are needed: a body can end properly and still be too short.
  if (outcome.end != http::StreamEnd::Complete || signature.size() != kDetachedSignatureSize) return std::nullopt;
  return signature;
}

// The file is written whole before its commit; a failed write returns without one.
Result<void> save_whole(platform::confined_folder::Folder& folder, const std::string& name, const std::string& bytes) {
  auto file = folder.create_file({name});
  if (!file) return fail(file.error());
  // Creation can succeed and still give no file, when the name is taken by something other than a
  // file.
  if (!*file) return fail("Something that is not a file stands at " + name);
  if (auto written = (*file)->write(bytes.data(), bytes.size()); !written) return written;
  if (auto committed = (*file)->commit(); !committed) return fail(committed.error());
  return {};
}

}  // namespace

// Rounds down: 2 of 3 gives 66. The total must not be 0. A body longer than announced gives more
// than 100, as 300 of 200 gives 150; the clamp keeps the cast within range.
std::uint32_t whole_percent(std::uint64_t done, std::uint64_t total) {
  const double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
  return static_cast<std::uint32_t>(std::clamp(percent, 0.0, 4294967295.0));
}

Result<std::string> check_for_updates(const std::string& url) {
  // Checked before any request is made, so a refused address is never contacted.
  if (auto secure = platform::network::check_secure_address(url); !secure) return fail(secure.error());
  http::Request request = http::get_request(url);
  // The total covers connecting and reading together, so the caller waits about 10 seconds at
  // most.
  request.timeouts = http::Timeouts{
      .connect = std::chrono::seconds(10), .read = std::chrono::seconds(10), .total = std::chrono::seconds(10)};
  auto answer = http::fetch(request);
  if (!answer) return fail(answer.error().text);
  // The body may hold bytes that are not UTF-8; they are repaired here so that the caller gets
  // valid text.
  return common::repair_utf8(answer->body);
}

Result<std::string> download_update(const std::string& url, const ProgressSink& progress,
                                    std::chrono::seconds signature_deadline) {
  auto name = installer_file_name(url);
  if (!name) return fail(name.error());
  // What the check would refuse is not downloaded past the limit.
  const auto max_bytes = installer_max_bytes();
  if (!max_bytes) return fail(max_bytes.error());
  auto download = DownloadFolder::make();
  if (!download) return fail(download.error());
  auto& folder = download->folder();

  // Connect 15 s, then at most 30 s of silence; no bound on a download that keeps coming.
  http::Request request = http::get_request(url);
  // Zero means no limit on the whole transfer.
  request.timeouts.total = std::chrono::seconds(0);
  std::optional<int> refused_status;
  std::optional<std::string> file_error;
  // Declared after the download, so it is destroyed first: on an early return the pending file is
  // let go before the folder is removed.
  std::optional<platform::confined_folder::PendingFile> file;
  std::uint64_t total = 0, done = 0;
  std::uint32_t last_percent = 0;

  const http::BodyStream body{[&](const http::ResponseHead& head) {
                                if (!is_success(head.status)) {
                                  refused_status = head.status;
                                  return false;
                                }
                                // An unannounced length becomes 0, which below means unknown: no
                                // progress is reported and the final length is not compared.
                                total = head.content_length.value_or(0);
                                // Refused by the announced length before a file is made; the test
                                // on each piece covers a length that is missing or wrong.
                                if (total > *max_bytes) {
                                  file_error = platform::installer::too_large(*max_bytes);
                                  return false;
                                }
                                auto created = folder.create_file({*name});
                                if (!created || !*created) {
                                  file_error = created ? "Something that is not a file stands at " + *name
                                                       : created.error().text;
                                  return false;
                                }
                                file.emplace(std::move(**created));
                                return true;
                              },
                              [&](std::string_view piece) {
                                if (piece.empty()) return true;
                                // The room left is compared, not the sum, which could overflow.
                                // done never exceeds the limit, so the subtraction cannot wrap:
                                // with a limit of 100 and 90 done, a piece of 11 is refused and
                                // one of 10 fits.
                                if (piece.size() > *max_bytes - done) {
                                  file_error = platform::installer::too_large(*max_bytes);
                                  return false;
                                }
                                if (auto written = file->write(piece.data(), piece.size()); !written) {
                                  file_error = written.error().text;
                                  return false;
                                }
                                done += piece.size();
                                if (total == 0) return true;
                                const std::uint32_t percent = whole_percent(done, total);
                                // Reported only on a change, not for each piece. Of 1000 bytes,
                                // the first 9 report nothing, since the count starts at 0, and the
                                // tenth reports 1.
                                if (percent != last_percent) {
                                  last_percent = percent;
                                  progress(percent);
                                }
                                return true;
                              }};
  const http::StreamOutcome outcome = http::stream(request, body);
  // The callbacks' own reasons come first: a stream they stopped did not complete, and the general
  // messages below would hide why.
  if (refused_status) return fail("HTTP " + host::status_line(*refused_status));
  if (file_error) return fail(*file_error);
  if (outcome.failure) return fail(outcome.failure->text);
  if (outcome.end != http::StreamEnd::Complete || !file) return fail("The download was stopped");
  // curl does not tell a body cut short of its announced length from a whole one everywhere.
  if (total != 0 && done != total) return fail("The download ended before its announced length");

  // A signature that cannot be fetched is not an error here: the installer is then kept without
  // one. One that was fetched but cannot be saved ends the download.
  if (auto signature = fetch_signature(url, signature_deadline)) {
    const std::string signature_name = *name + ".sig";
    if (auto saved = save_whole(folder, signature_name, *signature); !saved) return fail(saved.error());
    // Noted so that a later removal takes the signature too; an unnoted file would stay and hold
    // the folder.
    download->wrote(signature_name);
  }
  // The installer is committed last, so that it does not stand under its final name before its
  // signature does.
  if (auto committed = file->commit(); !committed) return fail(committed.error());
  // Must come after the commit and before keep: discard_download removes nothing unless the
  // installer is among the noted files.
  download->wrote(*name);
  // Nothing may use the folder reference after this call, since keep closes the folder it refers
  // to.
  return download->keep(*name);
}

}  // namespace install
