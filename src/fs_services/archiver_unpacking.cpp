#include "fs_services/archiver_unpacking.h"

#include <sstream>
#include <vector>

#include "common/path_rules.h"
#include "fs_services/zip_entry_names.h"
#include "platform/confined_folder.h"
#include "platform/process.h"

namespace fs_services {
namespace {

constexpr std::string_view error_mark = "ERROR: ";
constexpr std::string_view refused_link = "ERROR: Dangerous link path was ignored : ";
// 7-Zip's status when some items could not be unpacked.
constexpr int items_failed = 2;

struct SevenZipErrors {
  std::vector<std::string> refused_links;  // each "name : target", as 7-Zip writes it
  bool others = false;                     // errors of any other kind
};

SevenZipErrors errors_in(const std::string& output) {
  SevenZipErrors errors;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(refused_link)) {
      errors.refused_links.push_back(line.substr(refused_link.size()));
    } else if (line.find(error_mark) != std::string::npos) {
      errors.others = true;
    }
  }
  return errors;
}

// Takes away the empty file 7-Zip left for a refused link; answers the link's name. Name and
// target are both free text around " : ", so each split is tried until one names such a file.
Result<std::string> remove_stand_in(platform::confined_folder::Folder& folder, const std::string& refused,
                                    Backslash backslash) {
  constexpr std::string_view between = " : ";
  for (auto at = refused.find(between); at != std::string::npos; at = refused.find(between, at + 1)) {
    const std::string name = refused.substr(0, at);
    const auto parts = safe_entry_components(name, backslash);
    if (!parts) continue;
    auto removed = folder.remove_empty_file(*parts);
    if (!removed) return fail(removed.error());
    if (*removed) return name;
  }
  return refused.substr(0, refused.find(between));
}

}  // namespace

Result<UnpackReport> unpack_with_archiver(const Archiver& archiver, const std::string& archive_path,
                                          const std::string& dest_dir) {
  std::vector<std::string> argv{archiver.executable};
  const auto arguments = unpacking_arguments(archiver.kind, archive_path, dest_dir);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto finished = platform::process::run_and_wait(argv);
  if (!finished) return fail(finished.error().within("Archiver failed: "));
  if (archiver.kind != ArchiverKind::SevenZip) {
    if (finished->exit_code != 0) return fail("Archiver returned an error");
    return UnpackReport{};
  }
  const SevenZipErrors errors = errors_in(finished->output);
  UnpackReport report;
  if (!errors.refused_links.empty()) {
    auto folder = platform::confined_folder::Folder::open(dest_dir);
    if (!folder) return fail(folder.error());
    // 7-Zip names entries with the separator of the system it runs on.
    const Backslash backslash =
        common::path_rules::is_windows_form(dest_dir) ? Backslash::Separates : Backslash::Letter;
    for (const auto& refused : errors.refused_links) {
      auto name = remove_stand_in(*folder, refused, backslash);
      if (!name) return fail(name.error());
      report.leave_out(LeftOutReason::RefusedLink, *name);
    }
  }
  const bool only_refused_links =
      finished->exit_code == items_failed && !errors.refused_links.empty() && !errors.others;
  if (finished->exit_code != 0 && !only_refused_links) return fail("Archiver returned an error");
  return report;
}

}  // namespace fs_services
