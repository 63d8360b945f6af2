#include "fs_services/zip_unpacking.h"

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/entry_writer.h"
#include "fs_services/zip_entry_names.h"
#include "fs_services/zip_entry_times.h"
#include "fs_services/zip_errors.h"
#include "fs_services/zip_other_methods.h"
#include "fs_services/zip_opening.h"
#include "platform/confined_folder.h"
#include "platform/disk_space.h"

namespace fs_services {
namespace {

using platform::confined_folder::Folder;

struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// How one entry was stored: by which kind of system, whether it is a link, and its mode or,
// from DOS or Windows, its read-only mark.
struct EntryOrigin {
  bool made_on_unix = false;
  bool link = false;
  std::optional<unsigned> permissions;
  bool read_only = false;
};

// The systems whose entries carry DOS attributes in the low byte; Info-ZIP takes MVS's number
// for NTFS.
bool keeps_dos_attributes(zip_uint8_t system) {
  return system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_OS_2 || system == ZIP_OPSYS_WINDOWS_NTFS ||
         system == ZIP_OPSYS_MVS || system == ZIP_OPSYS_VFAT;
}

EntryOrigin origin_of(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return {};
  constexpr zip_uint32_t type_mask = 0170000, link_type = 0120000;
  constexpr zip_uint32_t dos_read_only = 0x01;
  if (keeps_dos_attributes(system)) return {false, false, std::nullopt, (attributes & dos_read_only) != 0};
  const bool unix = system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X;
  if (!unix) return {};
  const zip_uint32_t mode = attributes >> 16;
  // A Unix system with no mode stored (as some writers leave it) keeps the default.
  return {true, (mode & type_mask) == link_type, mode != 0 ? std::optional<unsigned>(mode & 07777) : std::nullopt,
          false};
}

// When the entry was last changed: its extended timestamp, else its DOS date and time, which
// libzip reads as local time.
std::optional<std::chrono::system_clock::time_point> modified_of(zip_t* archive, zip_uint64_t index,
                                                                 const zip_stat_t& stat) {
  zip_uint16_t length = 0;
  const zip_uint8_t* field =
      zip_file_extra_field_get_by_id(archive, index, extended_timestamp_id, 0, &length, ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
  const auto dos_seconds = (stat.valid & ZIP_STAT_MTIME) != 0 ? std::optional<std::int64_t>(stat.mtime) : std::nullopt;
  const auto seconds = extended_timestamp_seconds(field, length, dos_seconds);
  if (seconds) return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
  if (dos_seconds) return std::chrono::system_clock::from_time_t(stat.mtime);
  return std::nullopt;
}

std::string readable_size(std::uint64_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double size = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (size >= 1024 && unit + 1 < std::size(units)) {
    size /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", size, units[unit]);
  return text;
}

// What the file entries announce they hold, added up without overflowing.
Result<std::uint64_t> announced_total(zip_t* archive, zip_uint64_t count) {
  std::uint64_t total = 0;
  for (zip_uint64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0) return fail(zip_error_text(zip_get_error(archive)));
    if ((stat.valid & ZIP_STAT_SIZE) == 0) continue;
    total = stat.size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                          : total + stat.size;
  }
  return total;
}

// Refuses, before anything is written, an archive whose contents cannot fit where they go.
Result<void> check_room(zip_t* archive, zip_uint64_t count, const std::string& dest_dir) {
  auto needed = announced_total(archive, count);
  if (!needed) return fail(needed.error());
  auto free_bytes = platform::disk_space::available(dest_dir);
  if (!free_bytes) return fail(free_bytes.error());
  if (*needed <= *free_bytes) return {};
  return fail("Not enough free space: the archive holds " + readable_size(*needed) + ", and " +
              readable_size(*free_bytes) + " are free where it goes");
}

// Failures of opening an entry that concern that entry alone: it is left out, the rest is read.
bool spoils_only_the_entry(int code) {
  return code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD ||
         code == ZIP_ER_WRONGPASSWD;
}

ReadSome reading(zip_file_t* entry) {
  return [entry](char* buffer, std::size_t size) -> Result<std::size_t> {
    const zip_int64_t got = zip_fread(entry, buffer, size);
    if (got < 0) return fail(zip_error_text(zip_file_get_error(entry)));
    return static_cast<std::size_t>(got);
  };
}

// The entry `index`, its data read through libzip, else through a decoder of its method.
// None, with the cause, when neither can read it.
struct OpenedEntry {
  Entry entry;
  std::optional<OtherMethodReader> decoded;
  ReadSome read;
};
Result<std::optional<OpenedEntry>> open_entry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                              std::string& unreadable_because) {
  Entry entry(zip_fopen_index(archive, index, 0));
  if (entry) {
    auto read = reading(entry.get());
    return std::optional<OpenedEntry>(OpenedEntry{std::move(entry), std::nullopt, std::move(read)});
  }
  const int code = zip_error_code_zip(zip_get_error(archive));
  if (!spoils_only_the_entry(code)) return fail(zip_error_text(zip_get_error(archive)));
  unreadable_because = zip_error_text(code);
  const bool plain = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) == 0 || stat.encryption_method == ZIP_EM_NONE;
  if (code != ZIP_ER_COMPNOTSUPP || !plain || !has_other_method_reader(stat.comp_method)) {
    return std::optional<OpenedEntry>();
  }
  Entry raw(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
  if (!raw) return fail(zip_error_text(zip_get_error(archive)));
  const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  auto decoded = OtherMethodReader::open(stat.comp_method, reading(raw.get()), size);
  if (!decoded) {
    unreadable_because = decoded.error().text;
    return std::optional<OpenedEntry>();
  }
  OpenedEntry opened{std::move(raw), std::move(*decoded), {}};
  return std::optional<OpenedEntry>(std::move(opened));
}

}  // namespace

Result<UnpackReport> unpack_zip(const std::string& archive_path, const std::string& dest_dir,
                                dispatch::ProgressTracker& tracker) {
  auto opened = open_zip_for_reading(archive_path);
  if (!opened) return fail(opened.error());
  const ZipArchive archive = std::move(*opened);
  auto folder = Folder::open(dest_dir);
  if (!folder) return fail(folder.error());

  const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive.get(), 0));
  if (auto room = check_room(archive.get(), count, dest_dir); !room) return fail(room.error());
  // A destination of Windows' form can hold no "\" in a name.
  const bool windows_destination = common::path_rules::is_windows_form(dest_dir);
  tracker.set_totals(count, 0);
  UnpackReport report;
  EntryWriter writer(*folder, report, "Zip");
  for (zip_uint64_t index = 0; index < count; ++index) {
    if (tracker.cancelled()) return fail(Failure::cancel());
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
      return fail(zip_error_text(zip_get_error(archive.get())));
    }
    const EntryOrigin origin = origin_of(archive.get(), index);
    // Names made on Unix are bytes, taken as they are; others are read as the old DOS code page.
    const char* stored = zip_get_name(archive.get(), index, origin.made_on_unix ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
    ArchiveEntry entry;
    entry.name = stored != nullptr ? stored : "";
    entry.backslash = origin.made_on_unix && !windows_destination ? Backslash::Letter : Backslash::Separates;
    entry.kind = origin.link                                         ? EntryKind::Link
                 : is_folder_entry_name(entry.name, entry.backslash) ? EntryKind::Folder
                                                                     : EntryKind::File;
    entry.permissions = origin.permissions;
    // A file marked read-only keeps the default mode without its write bits; a folder's mark
    // means nothing there.
    if (origin.read_only && entry.kind == EntryKind::File) entry.permissions = 0444;
    entry.modified = modified_of(archive.get(), index, stat);
    const zip_uint64_t announced = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    entry.announced = announced;

    if (!safe_entry_components(entry.name, entry.backslash)) {
      report.leave_out(LeftOutReason::UnsafeName, entry.name);
      continue;
    }
    std::string unreadable_because;
    auto data = open_entry(archive.get(), index, stat, unreadable_because);
    if (!data) return fail(data.error());
    if (!*data) {
      report.leave_out(LeftOutReason::Unreadable, entry.name, unreadable_because);
      continue;
    }
    const ReadSome read = (*data)->decoded ? (*data)->decoded->reading() : (*data)->read;
    if (entry.kind == EntryKind::Link) {
      auto text = read_link_text(read, announced);
      if (!text) return fail(text.error());
      entry.link_target = std::move(*text);
    }
    auto written = writer.write(entry, read);
    if (!written) return fail(written.error());
    if (*written) tracker.advance(1, 0, **written);
  }
  tracker.emit_forced_blank();
  return report;
}

}  // namespace fs_services
