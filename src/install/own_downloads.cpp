/*
 * Gives each download its own fresh folder and later removes only what that download left there. A
 * DownloadFolder collects the identity, size and time of files as they are noted by wrote; its
 * destructor removes them unless keep has run. keep moves the record into a process-wide map under
 * the installer's full path, where discard_download finds it. Both ways end in remove_download,
 * which compares the disk with the record before it deletes.
 */
#include "install/own_downloads.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "common/path_rules.h"
#include "platform/dir_listing.h"
#include "platform/known_folders.h"

namespace install {
namespace {

// Named for the program, so that the user can tell what made it.
constexpr const char* kFolderPrefix = "tovimark-update-";

// Guards the map below, which is keyed by the installer's full path as keep returned it.
std::mutex downloads_mutex;
std::map<std::string, Download>& downloads() {
  static std::map<std::string, Download> remembered;
  return remembered;
}

// The name alone proves nothing: a file put in its place has another id, and one rewritten in
// place shows by its size or time.
bool still_written(const platform::Directory& folder, const WrittenFile& file) {
  const auto info = folder.info_of(file.name);
  return info && info->kind == platform::FileKind::File && info->id == file.id && info->size == file.size &&
         info->modified == file.modified;
}

// Takes away what `download` wrote, as far as it is still as written, then its folder where
// nothing else is left in it. Nothing goes when the folder is not the one made, nor when the
// installer is not among what is still as written.
bool remove_download(const Download& download) {
  {
    auto folder = platform::Directory::open(download.folder);
    if (!folder) return false;
    // A different folder may stand at the same path by now; its id then differs and nothing in it
    // is touched.
    if (const auto self = folder->self_info(); !self || self->id != download.folder_id) return false;
    const auto installer = std::find_if(download.written.begin(), download.written.end(),
                                        [&](const WrittenFile& file) { return file.name == download.installer; });
    // Without an installer name, as when the download is dropped before keep, this test is passed
    // over and the files are judged one by one below.
    if (download.installer && (installer == download.written.end() || !still_written(*folder, *installer)))
      return false;
    for (const auto& file : download.written) {
      if (still_written(*folder, file)) {
        // A file that cannot be removed does not stop the others.
        [[maybe_unused]] auto removed = folder->remove(file.name, false);
      }
    }
  }
  // Its handle closed first: Windows removes no folder that is held open.
  const auto parent = common::path_rules::parent(download.folder);
  // From here the answer is true whatever becomes of the folder: it tells that the checks above
  // passed, not that the folder is gone.
  if (!parent) return true;
  auto above = platform::Directory::open(*parent);
  const std::string name = common::path_rules::file_name(download.folder);
  if (!above) return true;
  // Checked again by id, since the folder's handle was closed and the name may have been given to
  // something else meanwhile.
  if (const auto info = above->info_of(name);
      info && info->kind == platform::FileKind::Directory && info->id == download.folder_id) {
    [[maybe_unused]] auto removed = above->remove(name, true);
  }
  return true;
}

}  // namespace

Result<DownloadFolder> DownloadFolder::make() {
  const std::string temp = platform::known_folders::temp_dir();
  auto root = platform::confined_folder::Folder::open(temp);
  if (!root) return fail(root.error());
  auto folder = root->make_fresh_private_folder(kFolderPrefix);
  if (!folder) return fail(folder.error());
  Download made;
  made.folder = folder->path();
  auto info = platform::query_file_info(made.folder, platform::Links::DontFollow);
  if (!info) return fail(info.error());
  // Taken right after the folder is made, as the mark by which remove_download knows it again.
  made.folder_id = info->id;
  return DownloadFolder(std::move(*folder), std::move(made));
}

DownloadFolder::DownloadFolder(platform::confined_folder::Folder folder, Download made)
    : folder_(std::move(folder)), made_(std::move(made)) {}

DownloadFolder::DownloadFolder(DownloadFolder&& other) noexcept
    : folder_(std::move(other.folder_)), made_(std::move(other.made_)), kept_(other.kept_) {
  // The moved-from object is still destroyed; marked as kept, it leaves the folder to its new
  // owner.
  other.kept_ = true;
}

DownloadFolder::~DownloadFolder() {
  if (kept_) return;
  // Closes the folder's handle before the removal, as keep does before handing the folder over.
  folder_.reset();
  remove_download(made_);
}

void DownloadFolder::wrote(const std::string& name) {
  const auto info =
      platform::query_file_info(common::path_rules::join(made_.folder, name), platform::Links::DontFollow);
  // A file that cannot be queried is not noted, so a later removal leaves it, and the folder with
  // it.
  if (info) made_.written.push_back({name, info->id, info->size, info->modified});
}

std::string DownloadFolder::keep(const std::string& name) {
  kept_ = true;
  folder_.reset();
  made_.installer = name;
  // Built before made_ is moved into the map, since the move may empty its folder name.
  std::string path = common::path_rules::join(made_.folder, name);
  std::lock_guard lock(downloads_mutex);
  downloads()[path] = std::move(made_);
  return path;
}

bool discard_download(const std::string& path) {
  std::optional<Download> download;
  {
    std::lock_guard lock(downloads_mutex);
    if (const auto found = downloads().find(path); found != downloads().end()) {
      // Taken out under the lock and removed from disk after it, so that slow file work holds up
      // no other download; a second call for the same path finds nothing and answers false.
      download = std::move(found->second);
      downloads().erase(found);
    }
  }
  return download && remove_download(*download);
}

}  // namespace install
