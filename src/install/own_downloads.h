// Each installer this process downloads goes into a folder made for it alone under the temporary
// folder: private, with a name no folder had before, so that nothing of the user's there is ever
// written over. A refused one goes with that folder and what the download wrote in it; nothing
// outside it, and nothing another wrote or changed in it, is ever taken for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/confined_folder.h"
#include "platform/file_info.h"

namespace install {

// A file as the download left it: that very file, not rewritten since.
struct WrittenFile {
  std::string name;
  platform::FileId id;
  std::uint64_t size = 0;
  platform::FileTime modified;
};

// What one download made: its folder, and the files it wrote in it.
struct Download {
  std::string folder;
  platform::FileId folder_id;
  std::vector<WrittenFile> written;
  std::optional<std::string> installer;  // the name of the installer among them, once whole
};

// The folder of one download while it is under way. Dropped before `keep`, it goes with what
// was written in it.
class DownloadFolder {
 public:
  static Result<DownloadFolder> make();
  DownloadFolder(DownloadFolder&&) noexcept;
  DownloadFolder& operator=(DownloadFolder&&) = delete;
  ~DownloadFolder();

  platform::confined_folder::Folder& folder() { return *folder_; }
  // Notes the file `name` that was just put in place in the folder.
  void wrote(const std::string& name);
  // The folder stays with what was written in it, remembered as this process's own download of
  // the installer `name` (one that `wrote` noted); answers the installer's full path.
  std::string keep(const std::string& name);

 private:
  DownloadFolder(platform::confined_folder::Folder folder, Download made);
  std::optional<platform::confined_folder::Folder> folder_;
  Download made_;
  bool kept_ = false;
};

// Removes the installer at `path`, with what else its download wrote and the download's folder,
// where `path` names an installer that a DownloadFolder kept in this process and it is still
// what was written there, in the folder that was made: answers whether it was. Anything else
// stays, and the folder with it. Either way it is remembered no longer.
bool discard_download(const std::string& path);

}  // namespace install
