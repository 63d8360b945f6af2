// The network half of updates: the manifest's text, and the installer saved under the temporary
// folder with its detached signature.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "common/result.h"

namespace install {

// The whole body at `url` as text (ill-formed UTF-8 repaired), whatever the status; the whole
// exchange is bounded by 10 s. The address must be https, or http to this computer.
Result<std::string> check_for_updates(const std::string& url);

// The whole percents of a download as they change; never 0, and none without an announced length.
using ProgressSink = std::function<void(std::uint32_t percent)>;

// How long the signature beside an installer may take, all of it, before it counts as none.
inline constexpr std::chrono::seconds kSignatureDeadline{10};

// Saves the installer at `url` under its file name in a folder made for this download under the
// temporary folder (own_downloads.h) and answers its full path; the signature beside it on the
// server ("<path>.sig") is saved beside it when there is one whole within `signature_deadline`.
// Nothing outside that folder is written or removed. Until the body is complete nothing is in
// place: a failed download leaves neither file nor folder. A body announced or grown past
// "update_installer_max_bytes" is refused there and then. The installer put in place is
// remembered as this process's own download.
Result<std::string> download_update(const std::string& url, const ProgressSink& progress,
                                    std::chrono::seconds signature_deadline = kSignatureDeadline);

// The whole percent of `done` of `total` bytes, computed as the divide, then the multiply.
std::uint32_t whole_percent(std::uint64_t done, std::uint64_t total);

}  // namespace install
