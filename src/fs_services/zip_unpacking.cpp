#include "fs_services/zip_unpacking.h"

#include <zip.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "common/utf8.h"
#include "fs_services/zip_entry_names.h"
#include "fs_services/zip_errors.h"
#include "platform/confined_folder.h"
#include "platform/disk_space.h"
#include "platform/file_read.h"

namespace fs_services {
namespace {

using platform::confined_folder::Folder;
using platform::confined_folder::LinkMade;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Longer link texts than this are no path any system resolves.
constexpr zip_uint64_t max_link_text = 4096;

// How one entry was stored: by which kind of system, and whether it is a link.
struct EntryOrigin {
  bool made_on_unix = false;
  bool link = false;
};

EntryOrigin origin_of(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return {};
  constexpr zip_uint32_t type_mask = 0170000, link_type = 0120000;
  const bool unix = system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X;
  return {unix, unix && ((attributes >> 16) & type_mask) == link_type};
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

std::string damaged_entry_text(const std::string& name) {
  return "invalid Zip archive: " + common::repair_utf8(name) + " does not hold the size the archive gives for it";
}

// Streams one entry into a pending file, stopping as soon as it yields more than it announced.
Result<bool> write_file_entry(Folder& folder, const std::vector<std::string>& parts, zip_file_t* entry,
                              const std::string& name, zip_uint64_t announced) {
  auto pending = folder.create_file(parts);
  if (!pending) return fail(pending.error());
  if (!pending->has_value()) return false;
  std::vector<char> buffer(64 * 1024);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) return fail(zip_error_text(zip_file_get_error(entry)));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > announced) return fail(damaged_entry_text(name));
    auto written = (*pending)->write(buffer.data(), static_cast<std::size_t>(got));
    if (!written) return fail(written.error());
  }
  if (total != announced) return fail(damaged_entry_text(name));
  auto committed = (*pending)->commit();
  if (!committed) return fail(committed.error());
  return true;
}

// The text a link entry holds; none when it is too long to be a path.
Result<std::optional<std::string>> link_text(zip_file_t* entry, zip_uint64_t announced) {
  if (announced > max_link_text) return std::optional<std::string>();
  std::string text(static_cast<std::size_t>(announced) + 1, '\0');
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry, text.data() + total, text.size() - total);
    if (got < 0) return fail(zip_error_text(zip_file_get_error(entry)));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > announced) return std::optional<std::string>();
  }
  text.resize(static_cast<std::size_t>(total));
  return std::optional<std::string>(std::move(text));
}

enum class Outcome { Written, LeftOut };
struct EntryResult {
  Outcome outcome;
  LeftOutReason reason = LeftOutReason::InTheWay;
};

Result<EntryResult> make_link(Folder& folder, const std::vector<std::string>& parts, zip_file_t* entry,
                              zip_uint64_t announced, Backslash backslash) {
  auto text = link_text(entry, announced);
  if (!text) return fail(text.error());
  const auto target = *text ? confined_link_target(parts, **text, backslash) : std::nullopt;
  if (!target) return EntryResult{Outcome::LeftOut, LeftOutReason::LinkOutside};
  auto made = folder.create_link(parts, *target);
  if (!made) return fail(made.error());
  if (*made == LinkMade::InTheWay) return EntryResult{Outcome::LeftOut, LeftOutReason::InTheWay};
  if (*made == LinkMade::NotPermitted) return EntryResult{Outcome::LeftOut, LeftOutReason::LinkNotMade};
  return EntryResult{Outcome::Written};
}

// The archive read through the very file that was checked to be one: a pipe under its name
// would hold the archive library's own open for good.
Result<Archive> open_archive(const std::string& path) {
  auto file = platform::open_regular_file(path);
  if (!file) return fail(file.error());
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(file->get(), 0, -1, &error);
  if (source == nullptr) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  (void)file->release();  // the source closes it
  Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace

Result<UnpackReport> unpack_zip(const std::string& archive_path, const std::string& dest_dir,
                                   dispatch::ProgressTracker& tracker) {
  auto opened = open_archive(archive_path);
  if (!opened) return fail(opened.error());
  const Archive archive = std::move(*opened);
  auto folder = Folder::open(dest_dir);
  if (!folder) return fail(folder.error());

  const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive.get(), 0));
  if (auto room = check_room(archive.get(), count, dest_dir); !room) return fail(room.error());
  // A destination of Windows' form can hold no "\" in a name.
  const bool windows_destination = common::path_rules::is_windows_form(dest_dir);
  tracker.set_totals(count, 0);
  UnpackReport report;
  for (zip_uint64_t index = 0; index < count; ++index) {
    if (tracker.cancelled()) return fail(Failure::cancel());
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
      return fail(zip_error_text(zip_get_error(archive.get())));
    }
    Entry entry(zip_fopen_index(archive.get(), index, 0));
    if (!entry) return fail(zip_error_text(zip_get_error(archive.get())));
    const EntryOrigin origin = origin_of(archive.get(), index);
    // Names made on Unix are bytes, taken as they are; others are read as the old DOS code page.
    const char* stored = zip_get_name(archive.get(), index, origin.made_on_unix ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
    const std::string name = stored != nullptr ? stored : "";
    const Backslash backslash = origin.made_on_unix && !windows_destination ? Backslash::Letter : Backslash::Separates;
    const auto parts = safe_entry_components(name, backslash);
    if (!parts) {
      report.leave_out(LeftOutReason::UnsafeName);
      continue;
    }
    const zip_uint64_t announced = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    EntryResult result{Outcome::Written};
    if (origin.link) {
      auto made = make_link(*folder, *parts, entry.get(), announced, backslash);
      if (!made) return fail(made.error());
      result = *made;
    } else if (is_folder_entry_name(name, backslash)) {
      auto created = folder->create_folders(*parts);
      if (!created) return fail(created.error());
      if (!*created) result = {Outcome::LeftOut};
    } else {
      auto written = write_file_entry(*folder, *parts, entry.get(), name, announced);
      if (!written) return fail(written.error());
      if (!*written) result = {Outcome::LeftOut};
    }
    if (result.outcome == Outcome::LeftOut) {
      report.leave_out(result.reason);
      continue;
    }
    tracker.advance(1, 0, parts->back());
  }
  tracker.emit_forced_blank();
  return report;
}

}  // namespace fs_services
