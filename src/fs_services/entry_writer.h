// Writing one entry of an archive below the destination folder, whichever reader gives it:
// the safety rules of names and links, and what is noted when an entry is left out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/unpack_report.h"
#include "fs_services/zip_entry_names.h"
#include "platform/confined_folder.h"

namespace fs_services {

// Gives up to `size` bytes of an entry's data into `buffer`; 0 at its end.
using ReadSome = std::function<Result<std::size_t>(char* buffer, std::size_t size)>;

enum class EntryKind { File, Folder, Link };

struct ArchiveEntry {
  std::string name;  // as stored: what the report names
  EntryKind kind = EntryKind::File;
  Backslash backslash = Backslash::Separates;
  std::optional<unsigned> permissions;     // a Unix mode the entry was made with, for a file or a folder
  std::optional<std::uint64_t> announced;  // the size the archive gives a file's data
  std::optional<std::string> link_target;  // for a link; none when it is no path at all
  std::optional<std::chrono::system_clock::time_point> modified;  // when it was last changed
};

// The text of a link entry whose data `read` gives; none when it is too long to be a path.
Result<std::optional<std::string>> read_link_text(const ReadSome& read, std::uint64_t announced);

// Each entry keeps its date, and a file or folder its mode (less the umask, never setuid,
// setgid or sticky). Folders get theirs only when the writer goes, deepest first, however the
// run ends: writing into a folder would date it anew, and a read-only one would stop the files.
class EntryWriter {
 public:
  // `format` names the kind of archive in the text of a damaged entry ("Zip", "RAR").
  EntryWriter(platform::confined_folder::Folder& folder, UnpackReport& report, std::string format)
      : folder_(folder), report_(report), format_(std::move(format)) {}
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;
  ~EntryWriter();

  // Writes `entry`, a file's data read through `read`: answers the last component of what was
  // written, or none when it was left out (the report has it then). A file that yields more or
  // less than it announced fails as damaged; nothing half-written stays.
  Result<std::optional<std::string>> write(const ArchiveEntry& entry, const ReadSome& read);

 private:
  struct FolderToSettle {
    std::vector<std::string> parts;
    std::optional<unsigned> permissions;
    std::optional<std::chrono::system_clock::time_point> modified;
  };

  Result<bool> write_file(const ArchiveEntry& entry, const std::vector<std::string>& parts, const ReadSome& read);
  Result<bool> make_link(const ArchiveEntry& entry, const std::vector<std::string>& parts);
  std::string damaged_text(const std::string& name) const;

  platform::confined_folder::Folder& folder_;
  UnpackReport& report_;
  std::string format_;
  std::vector<FolderToSettle> folders_;
};

}  // namespace fs_services
