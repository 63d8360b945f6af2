#include "fs_services/zip_unpacking.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "common/system_error.h"
#include "fs_services/zip_entry_names.h"
#include "fs_services/zip_errors.h"
#include "platform/confined_folder.h"

namespace fs_services {
namespace {

using platform::confined_folder::Folder;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Deflate cannot shrink data more than about 1032 to 1; a claim beyond this is a bomb or damage.
constexpr zip_uint64_t max_inflation_ratio = 1100;
constexpr zip_uint64_t inflation_allowance = 1024 * 1024;

bool is_link_entry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  constexpr zip_uint32_t type_mask = 0170000, link_type = 0120000;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & type_mask) == link_type;
}

bool inflates_too_far(const zip_stat_t& stat) {
  if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) return true;
  return stat.size > stat.comp_size * max_inflation_ratio + inflation_allowance;
}

enum class Written { Done, Refused };

// Streams one entry into a pending file; refuses an entry that yields more than it declared.
Result<Written> write_file_entry(Folder& folder, const std::vector<std::string>& parts, zip_file_t* entry,
                                 zip_uint64_t declared_size) {
  auto pending = folder.create_file(parts);
  if (!pending) return fail(pending.error());
  if (!pending->has_value()) return Written::Refused;
  std::vector<char> buffer(64 * 1024);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) return fail(zip_error_text(zip_file_get_error(entry)));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > declared_size) return Written::Refused;
    auto written = (*pending)->write(buffer.data(), static_cast<std::size_t>(got));
    if (!written) return fail(written.error());
  }
  auto committed = (*pending)->commit();
  if (!committed) return fail(committed.error());
  return Written::Done;
}

}  // namespace

JobResult<void> unpack_zip(const std::string& archive_path, const std::string& dest_dir, ProgressTracker& tracker) {
  std::FILE* probe = std::fopen(archive_path.c_str(), "rb");
  if (probe == nullptr) return job_failed(last_system_error_text());
  std::fclose(probe);
  int open_error = 0;
  Archive archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &open_error));
  if (!archive) return job_failed(zip_error_text(open_error));
  auto folder = Folder::open(dest_dir);
  if (!folder) return job_failed(folder.error());

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  tracker.set_totals(static_cast<std::uint64_t>(count), 0);
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    if (tracker.cancelled()) return job_cancelled();
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
      return job_failed(zip_error_text(zip_get_error(archive.get())));
    }
    Entry entry(zip_fopen_index(archive.get(), index, 0));
    if (!entry) return job_failed(zip_error_text(zip_get_error(archive.get())));
    const std::string name = (stat.valid & ZIP_STAT_NAME) != 0 ? stat.name : "";
    const auto parts = safe_entry_components(name);
    if (!parts || is_link_entry(archive.get(), index)) continue;
    if (is_folder_entry_name(name)) {
      auto created = folder->create_folders(*parts);
      if (!created) return job_failed(created.error());
      if (!*created) continue;
    } else {
      if (inflates_too_far(stat)) continue;
      auto written = write_file_entry(*folder, *parts, entry.get(), stat.size);
      if (!written) return job_failed(written.error());
      if (*written == Written::Refused) continue;
    }
    tracker.advance(1, 0, parts->back());
  }
  tracker.emit_forced_blank();
  return {};
}

}  // namespace fs_services
