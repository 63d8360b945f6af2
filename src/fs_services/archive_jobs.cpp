#include "fs_services/archive_jobs.h"

#include <algorithm>
#include <filesystem>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/external_archiver.h"
#include "fs_services/zip_packing.h"
#include "fs_services/zip_unpacking.h"
#include "platform/file_identity.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;

bool ends_with_zip(std::string path) {
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
  return path.ends_with(".zip");
}

bool names_a_source(const PackRequest& request) {
  return std::any_of(request.sources.begin(), request.sources.end(), [&](const std::string& source) {
    return platform::file_identity::same_entry(source, request.dest_path);
  });
}

// A hidden name beside `path` that keeps its extension, by which archivers choose the format.
std::string temporary_beside(const std::string& path) {
  const fs::path full(path);
  return (full.parent_path() / ("." + full.stem().string() + ".partial" + full.extension().string())).string();
}

Result<void> pack_with_archiver(const PackRequest& request) {
  auto archiver = installed_archiver(request.tool_path);
  if (!archiver) return fail(archiver.error());
  if (!names_a_source(request)) {
    return run_archiver(*archiver, packing_arguments(archiver->kind, request.dest_path, request.sources));
  }
  const std::string temporary = temporary_beside(request.dest_path);
  std::error_code ignored;
  fs::remove(temporary, ignored);
  auto packed = run_archiver(*archiver, packing_arguments(archiver->kind, temporary, request.sources));
  if (packed) {
    std::error_code error;
    fs::rename(temporary, request.dest_path, error);
    if (error) packed = fail("Archiver failed: " + system_error_text(error));
  }
  if (!packed) fs::remove(temporary, ignored);
  return packed;
}

}  // namespace

Result<void> create_archive_worker(const PackRequest& request, ProgressTracker& tracker) {
  if (request.format == "zip") return pack_zip(request.sources, request.dest_path, tracker);
  return pack_with_archiver(request);
}

Result<void> extract_archive_worker(const std::string& archive_path, const std::string& dest_dir,
                                    const std::optional<std::string>& tool_path, ProgressTracker& tracker) {
  std::error_code error;
  fs::create_directories(dest_dir, error);
  if (error) return fail(system_error_text(error));
  if (ends_with_zip(archive_path)) return unpack_zip(archive_path, dest_dir, tracker);
  auto archiver = installed_archiver(tool_path);
  if (!archiver) return fail(archiver.error());
  return run_archiver(*archiver, unpacking_arguments(archiver->kind, archive_path, dest_dir));
}

}  // namespace fs_services
