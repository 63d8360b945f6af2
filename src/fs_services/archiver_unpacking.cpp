#include "fs_services/archiver_unpacking.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "common/utf8.h"
#include "fs_services/zip_entry_names.h"
#include "platform/confined_folder.h"
#include "platform/process.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view error_mark = "ERROR: ";
constexpr std::string_view refused_link = "ERROR: Dangerous link path was ignored : ";
// 7-Zip's status when some items could not be unpacked.
constexpr int items_failed = 2;

struct SevenZipErrors {
  std::vector<std::string> refused_links;   // each "name : target", as 7-Zip writes it
  bool others = false;                      // errors of any other kind
  std::vector<std::string> failed_entries;  // the entries those name, below the folder
};

SevenZipErrors errors_in(const std::string& output, const std::string& dest_dir) {
  const std::string inside = common::path_rules::join(dest_dir, "");
  SevenZipErrors errors;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(refused_link)) {
      errors.refused_links.push_back(line.substr(refused_link.size()));
    } else if (line.find(error_mark) != std::string::npos) {
      errors.others = true;
      if (const auto at = line.find(inside); at != std::string::npos)
        errors.failed_entries.push_back(line.substr(at + inside.size()));
    }
  }
  return errors;
}

// The first of `entries` that lies below a link the archiver made in `dest_dir`: 7-Zip does not
// write through such a link, and fails the entry; none when no entry is behind one.
std::optional<std::string> entry_behind_a_link(const std::string& dest_dir, const std::vector<std::string>& entries,
                                               Backslash backslash) {
  for (const auto& entry : entries) {
    const auto parts = safe_entry_components(entry, backslash);
    if (!parts) continue;
    std::string path = dest_dir;
    for (std::size_t part = 0; part + 1 < parts->size(); ++part) {
      path = common::path_rules::join(path, (*parts)[part]);
      std::error_code error;
      if (fs::is_symlink(fs::symlink_status(path, error))) return entry;
    }
  }
  return std::nullopt;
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

// 7-Zip makes a link to an absolute target point into `dest_dir` instead (at the folder's path
// joined with the target). The archive's link pointed outside: it is taken away and named, as
// such links of zips are. Only such a rewrite leaves an absolute target that leads into the folder.
Result<void> take_away_repointed_links(const std::string& dest_dir, UnpackReport& report) {
  std::error_code error;
  const std::string folder = fs::absolute(dest_dir, error).string();
  const std::string inside = common::path_rules::join(folder, "");
  const std::size_t separator = inside.size() - 1;
  std::vector<std::pair<std::string, std::string>> repointed;  // path, name in the archive
  fs::recursive_directory_iterator walk(folder, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (!walk->is_symlink(error)) continue;
    const std::string target = fs::read_symlink(walk->path(), error).string();
    if (error || (target != folder && !target.starts_with(inside))) continue;
    const std::string path = walk->path().string();
    repointed.emplace_back(path, path.substr(separator + 1));
  }
  if (error) return fail(common::system_error_text(error));
  for (const auto& [path, name] : repointed) {
    if (!fs::remove(path, error) && error) return fail(common::system_error_text(error));
    report.leave_out(LeftOutReason::LinkOutside, name);
  }
  return {};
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
  const SevenZipErrors errors = errors_in(finished->output, dest_dir);
  // 7-Zip names entries with the separator of the system it runs on.
  const Backslash backslash = common::path_rules::is_windows_form(dest_dir) ? Backslash::Separates : Backslash::Letter;
  UnpackReport report;
  if (!errors.refused_links.empty()) {
    auto folder = platform::confined_folder::Folder::open(dest_dir);
    if (!folder) return fail(folder.error());
    for (const auto& refused : errors.refused_links) {
      auto name = remove_stand_in(*folder, refused, backslash);
      if (!name) return fail(name.error());
      report.leave_out(LeftOutReason::RefusedLink, *name);
    }
  }
  const bool only_refused_links =
      finished->exit_code == items_failed && !errors.refused_links.empty() && !errors.others;
  if (finished->exit_code != 0 && !only_refused_links) {
    if (auto behind = entry_behind_a_link(dest_dir, errors.failed_entries, backslash))
      return fail("Archiver returned an error: " + common::repair_utf8(*behind) +
                  " would have gone through a link of the archive");
    return fail("Archiver returned an error");
  }
  if (auto taken = take_away_repointed_links(dest_dir, report); !taken) return fail(taken.error());
  return report;
}

}  // namespace fs_services
