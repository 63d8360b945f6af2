#include "fs_services/archive_jobs.h"

#include <filesystem>
#include <optional>
#include <random>

#include "common/ascii_case.h"
#include "common/path_rules.h"
#include "common/system_error.h"
#include "fs_services/archiver_unpacking.h"
#include "fs_services/external_archiver.h"
#include "fs_services/item_names.h"
#include "fs_services/rar_unpacking.h"
#include "fs_services/rar_volumes.h"
#include "fs_services/transfer_engine.h"
#include "fs_services/zip_packing.h"
#include "fs_services/zip_unpacking.h"
#include "platform/archive_reader.h"
#include "platform/file_ops.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;

bool ends_with_zip(std::string_view path) { return common::ascii_iends_with(path, ".zip"); }

// A later part of a RAR set named the old way (name.r00…): named so, and a RAR file, as other
// formats' parts may be named alike (name.z01 of a split zip).
bool later_old_style_rar_part(const std::string& path) {
  if (!named_as_later_old_style_part(path)) return false;
  auto layout = read_rar_layout(path);
  return layout && layout->rar;
}

// RAR is read in-process where the system can, unless the user's own RAR archiver is given.
bool rar_in_process(const std::string& path, const std::optional<std::string>& tool_path) {
  if (!platform::archive_reader::reads_rar()) return false;
  if (!common::ascii_iends_with(path, ".rar") && !later_old_style_rar_part(path)) return false;
  const auto archiver = installed_archiver(tool_path);
  return !archiver || archiver->kind != ArchiverKind::WinRar;
}

// A hidden name beside `path` that keeps its extension, by which archivers choose the format,
// and that no file of the user's can hold.
std::string temporary_beside(const std::string& path) {
  const fs::path full(path);
  std::random_device random;
  const std::string tag = std::to_string(random()) + std::to_string(random());
  return (full.parent_path() / ("." + full.stem().string() + ".partial-" + tag + full.extension().string())).string();
}

// Puts the finished `temporary` at `wanted`, else at the first free "stem (n).ext" beside it,
// as copies get: an archive already there is never replaced. Answers where it went.
Result<std::string> put_in_free_place(const std::string& temporary, const std::string& wanted) {
  std::optional<Failure> failure;
  std::string placed = free_destination_path(common::path_rules::parent(wanted).value_or(""),
                                             common::path_rules::file_name(wanted), [&](const std::string& candidate) {
                                               auto moved = platform::rename_no_replace(temporary, candidate);
                                               if (moved) return false;  // placed there
                                               if (item_in_the_way(temporary, candidate))
                                                 return true;  // taken: try the next name
                                               failure = moved.error();
                                               return false;
                                             });
  if (failure) return fail(*failure);
  return placed;
}

// The folders an unpacking run made: its destination, and the missing ones above it, deepest
// first. A run that fails takes back those it wrote nothing into.
struct MadeFolders {
  std::vector<std::string> paths;

  void remove_empty() const {
    std::error_code error;
    for (const auto& path : paths) {
      const auto status = fs::symlink_status(path, error);
      if (!fs::exists(status)) continue;  // taken back already
      if (!fs::is_directory(status) || !fs::is_empty(path, error) || error) return;
      fs::remove(path, error);
    }
  }
};

// Makes a new folder at `wanted`, else at the first free "name (n)" beside it, so that
// unpacking never writes over files that are already there. Answers the folders made.
Result<MadeFolders> make_free_folder(const std::string& wanted) {
  const auto parent = common::path_rules::parent(wanted);
  std::error_code error;
  MadeFolders made;
  for (auto above = parent; above && !fs::exists(*above, error); above = common::path_rules::parent(*above)) {
    made.paths.push_back(*above);
  }
  if (parent) fs::create_directories(*parent, error);
  if (error) return fail(common::system_error_text(error));
  std::string folder = free_destination_path(parent.value_or(""), common::path_rules::file_name(wanted),
                                             [&](const std::string& candidate) {
                                               if (fs::create_directory(candidate, error)) return false;
                                               if (!error) return true;  // a folder is there
                                               const bool taken = error == std::errc::file_exists;
                                               if (taken) error.clear();
                                               return taken;
                                             });
  if (error) return fail(common::system_error_text(error));
  made.paths.insert(made.paths.begin(), std::move(folder));
  return made;
}

Result<PackReport> pack_into(const PackRequest& request, const std::string& archive_path,
                             dispatch::ProgressTracker& tracker) {
  if (request.format == "zip") return pack_zip(request.sources, archive_path, tracker);
  auto archiver = installed_archiver(request.tool_path);
  if (!archiver) return fail(archiver.error());
  return pack_with_archiver(*archiver, archive_path, request.sources);
}

Result<UnpackReport> unpack_into(const std::string& archive_path, const std::string& folder,
                                 const std::optional<std::string>& tool_path, dispatch::ProgressTracker& tracker) {
  if (ends_with_zip(archive_path)) return unpack_zip(archive_path, folder, tracker);
  if (rar_in_process(archive_path, tool_path)) return unpack_rar(archive_path, folder, tracker);
  auto archiver = installed_archiver(tool_path);
  if (!archiver) return fail(archiver.error());
  auto unpacked = unpack_with_archiver(*archiver, archive_path, folder);
  // What an archiver wrote before it failed cannot be told whole, and may hold links it
  // re-pointed: it goes with the folder made for it (this run's own, new).
  if (!unpacked) (void)platform::remove_tree(folder);
  return unpacked;
}

}  // namespace

Result<PackReport> create_archive_worker(const PackRequest& request, dispatch::ProgressTracker& tracker) {
  // 7-Zip given no source would pack its working folder.
  if (request.sources.empty()) return fail("Nothing to pack");
  // Built under a temporary name, so a source of the same name is read intact and nothing
  // half-written ever stands under the archive's name.
  const std::string temporary = temporary_beside(request.dest_path);
  auto packed = pack_into(request, temporary, tracker);
  std::error_code ignored;
  if (!fs::exists(temporary, ignored)) return packed ? fail("Archiver made no archive") : packed;
  // An archive whose packing failed, by an archiver or here, is never left to look whole.
  if (packed) {
    if (auto placed = put_in_free_place(temporary, request.dest_path); placed) {
      packed->set_path(std::move(*placed));
    } else {
      packed = fail(placed.error());
    }
  }
  fs::remove(temporary, ignored);
  return packed;
}

Result<UnpackReport> extract_archive_worker(const std::string& archive_path, const std::string& dest_dir,
                                            const std::optional<std::string>& tool_path,
                                            dispatch::ProgressTracker& tracker) {
  auto made = make_free_folder(dest_dir);
  if (!made) return fail(made.error());
  auto unpacked = unpack_into(archive_path, made->paths.front(), tool_path, tracker);
  if (!unpacked) {
    made->remove_empty();
  } else {
    unpacked->set_folder(made->paths.front());
  }
  return unpacked;
}

}  // namespace fs_services
