#include "fs_services/rar_unpacking.h"

#include "common/path_rules.h"
#include "common/utf8.h"
#include "fs_services/entry_writer.h"
#include "fs_services/rar_volumes.h"
#include "platform/archive_reader.h"
#include "platform/confined_folder.h"

namespace fs_services {
namespace {

using platform::archive_reader::EntryType;
using platform::archive_reader::Header;

// Why an entry is not written at all, before its data is read; none for one that is.
std::optional<std::string> not_unpacked_because(const Header& header) {
  if (!header.name) return "its name cannot be read";
  if (header.unreadable) return header.unreadable;
  if (header.encrypted) return "Password required to decrypt file";
  if (header.type == EntryType::HardLink) return "hard links are not unpacked";
  if (header.type == EntryType::Other) return "neither a file, a folder nor a link";
  return std::nullopt;
}

// Why an archive is not unpacked at all for its password, before anything is written.
std::optional<std::string> refused_for_password(const RarLayout& layout) {
  if (layout.names_encrypted) return "encrypted RAR archive: even its names need a password";
  // Each entry of a solid archive is decompressed on from those before it: none after one
  // behind a password can be reached.
  if (layout.solid && layout.data_encrypted)
    return "encrypted RAR archive: its entries are compressed as one stream that needs a password";
  return std::nullopt;
}

// Tells when reading stops advancing through the archive: the reader gives the entry it gave
// last once more, having taken in nothing more of the archive and given no data since.
class ProgressCheck {
 public:
  // Notes the entry just given; false when nothing has moved since the one before.
  bool advanced(const Header& header, std::uint64_t consumed) {
    const bool stuck =
        last_ && last_->name == header.name && last_->size == header.size && consumed == consumed_ && data_given_ == 0;
    last_ = Seen{header.name, header.size};
    consumed_ = consumed;
    data_given_ = 0;
    return !stuck;
  }
  void data_given(std::size_t bytes) { data_given_ += bytes; }

 private:
  struct Seen {
    std::optional<std::string> name;
    std::optional<std::uint64_t> size;
  };
  std::optional<Seen> last_;
  std::uint64_t consumed_ = 0;
  std::uint64_t data_given_ = 0;
};

ArchiveEntry entry_of(const Header& header, Backslash backslash) {
  ArchiveEntry entry;
  entry.name = *header.name;
  entry.backslash = backslash;
  entry.permissions = header.permissions;
  entry.modified = header.modified;
  if (header.type == EntryType::Folder) {
    entry.kind = EntryKind::Folder;
  } else if (header.type == EntryType::SymbolicLink) {
    entry.kind = EntryKind::Link;
    entry.link_target = header.link_target;
  } else {
    entry.announced = header.size;
  }
  return entry;
}

}  // namespace

Result<UnpackReport> unpack_rar(const std::string& archive_path, const std::string& dest_dir,
                                dispatch::ProgressTracker& tracker) {
  auto volumes = gather_rar_volumes(archive_path);
  if (!volumes) return fail(volumes.error());
  if (auto refused = refused_for_password(volumes->layout)) return fail(*refused);
  auto reader = platform::archive_reader::Reader::open_rar(volumes->parts);
  if (!reader) return fail(reader.error());
  auto folder = platform::confined_folder::Folder::open(dest_dir);
  if (!folder) return fail(folder.error());
  // The reader gives "/" between folders; a "\" left is a letter of a name made on Unix, which
  // a destination of Windows' form cannot hold.
  const Backslash backslash = common::path_rules::is_windows_form(dest_dir) ? Backslash::Separates : Backslash::Letter;
  UnpackReport report;
  EntryWriter writer(*folder, report, "RAR");
  bool reader_failed = false;
  ProgressCheck progress;
  const ReadSome read = [&](char* buffer, std::size_t size) {
    auto got = reader->read(buffer, size);
    reader_failed = !got;
    if (got) progress.data_given(*got);
    return got;
  };
  for (;;) {
    if (tracker.cancelled()) return fail(Failure::cancel());
    auto header = reader->next();
    if (!header) return fail(header.error());
    if (!*header) break;
    if (!progress.advanced(**header, reader->consumed()))
      return fail("the archive is damaged: reading it makes no progress");
    // The reader here does not tell every RAR 5 entry behind a password; its header does.
    if ((*header)->name && volumes->layout.encrypted.contains(*(*header)->name)) (*header)->encrypted = true;
    if (auto because = not_unpacked_because(**header)) {
      report.leave_out(LeftOutReason::Unreadable, (*header)->name.value_or(""), *because);
      continue;
    }
    const ArchiveEntry entry = entry_of(**header, backslash);
    auto written = writer.write(entry, read);
    if (!written && reader->entry_alone_failed()) {
      report.leave_out(LeftOutReason::Unreadable, entry.name, written.error().text);
      continue;
    }
    // The archive cannot be read on: the answer says at which entry.
    if (!written && reader_failed)
      return fail("invalid RAR archive: " + common::repair_utf8(entry.name) + ": " + written.error().text);
    if (!written) return fail(written.error());
    if (*written) tracker.advance(1, 0, **written);
  }
  tracker.emit_forced_blank();
  return report;
}

}  // namespace fs_services
