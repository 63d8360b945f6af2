/*
 * Walks a source depth first and adds what it finds to a survey owned by the caller, so several
 * sources can be summed into one. Nothing is reset here, and a cancelled walk or a folder that
 * cannot be opened leaves the totals partial without reporting an error.
 */
#include "fs_services/source_survey.h"

#include "common/path_rules.h"
#include "platform/dir_listing.h"

namespace fs_services {
namespace {

using platform::file_identity::Kind;

// Files up to this size are copied by the pool.
constexpr std::uint64_t small_file_limit = 1024 * 1024;

void add_file(const std::string& path, std::uint64_t size, SourceSurvey& survey) {
  ++survey.files;
  survey.bytes += size;
  // A file of exactly 1048576 bytes stays with the small ones; one byte more puts it in the set.
  if (size > small_file_limit) survey.large_files.insert(path);
}

void note_folder_times(const std::string& path, SourceSurvey& survey) {
  // A path surveyed twice keeps its first times, since emplace does not overwrite.
  if (auto times = platform::item_times::read(path)) survey.folder_times.emplace(path, *times);
}

void survey_folder(const platform::Directory& folder, const std::string& path, const dispatch::ProgressTracker& tracker,
                   SourceSurvey& survey) {
  for (const auto& entry : folder.read_names()) {
    if (tracker.cancelled()) return;
    const std::string below = common::path_rules::join(path, entry.name);
    // Only a file's size, or a kind the listing did not tell, needs the entry's metadata.
    auto kind = entry.kind;
    std::uint64_t size = 0;
    if (!kind || *kind == platform::FileKind::File) {
      auto info = folder.info_of(entry.name);
      if (!info) continue;  // gone meanwhile
      kind = info->kind;
      size = info->size;
    }
    if (*kind == platform::FileKind::Directory) {
      // Has to come before the child is listed, or the access time read could be the survey's own.
      note_folder_times(below, survey);
      if (auto child = folder.open_child(entry.name)) survey_folder(*child, below, tracker, survey);
    } else if (*kind == platform::FileKind::File) {
      add_file(below, size, survey);
    } else {
      ++survey.files;
    }
  }
}

}  // namespace

void survey_source(const std::string& path, const platform::file_identity::Entry& entry,
                   const dispatch::ProgressTracker& tracker, SourceSurvey& survey) {
  switch (entry.kind) {
    case Kind::File: add_file(path, entry.size, survey); return;
    case Kind::Folder:
      note_folder_times(path, survey);
      if (auto folder = platform::Directory::open(path)) survey_folder(*folder, path, tracker, survey);
      return;
    case Kind::Link:
    case Kind::Missing:
    // A missing source still counts as one entry, with no bytes.
    case Kind::Other: ++survey.files; return;
  }
}

}  // namespace fs_services
