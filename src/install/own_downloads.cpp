#include "install/own_downloads.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/file_info.h"
#include "platform/file_ops.h"

namespace install {
namespace {

struct Download {
  platform::FileId installer;
  std::optional<platform::FileId> signature;
};

std::mutex downloads_mutex;
std::map<std::string, Download>& downloads() {
  static std::map<std::string, Download> remembered;
  return remembered;
}

std::string signature_path(const std::string& path) { return path + ".sig"; }

// The file at `path` itself (a link is not followed); none for anything else.
std::optional<platform::FileId> file_at(const std::string& path) {
  auto info = platform::query_file_info(path, platform::Links::DontFollow);
  if (!info || info->kind != platform::FileKind::File) return std::nullopt;
  return info->id;
}

bool remove_if_still(const std::string& path, platform::FileId file) {
  return file_at(path) == file && platform::remove_file(path);
}

}  // namespace

void remember_download(const std::string& path) {
  const auto installer = file_at(path);
  std::lock_guard lock(downloads_mutex);
  if (installer) {
    downloads()[path] = Download{*installer, file_at(signature_path(path))};
  } else {
    downloads().erase(path);
  }
}

bool discard_download(const std::string& path) {
  std::optional<Download> download;
  {
    std::lock_guard lock(downloads_mutex);
    if (const auto found = downloads().find(path); found != downloads().end()) {
      download = found->second;
      downloads().erase(found);
    }
  }
  if (!download || !remove_if_still(path, download->installer)) return false;
  if (download->signature) remove_if_still(signature_path(path), *download->signature);
  return true;
}

}  // namespace install
