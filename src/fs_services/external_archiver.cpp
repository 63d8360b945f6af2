/*
 * Builds argument lists for 7-Zip and RAR, runs the program and turns its exit status and output
 * into a result. Packing goes through all of it: special items are sorted out first, those the
 * archiver must skip go into a temporary list file beside the archive, the archiver runs, the list
 * is removed, and what the warnings name joins the report. The argument lists leave out the
 * executable, which run_archiver puts in front.
 */
#include "fs_services/external_archiver.h"

#include <filesystem>

#include "common/path_rules.h"
#include "fs_services/archiver_detection.h"
#include "fs_services/archiver_sources.h"
#include "platform/atomic_file.h"
#include "platform/process.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;

// Paths are made absolute so that none can start with a switch character; 7-Zip also gets
// -spd, so that "*" and "?" in a name are taken literally.
std::string absolute(const std::string& path) {
  // The error_code form reports a failure instead of throwing; the path is then used as it was
  // given.
  std::error_code error;
  auto full = fs::absolute(path, error);
  return error ? path : full.string();
}

// The name in the archive of `path`, an item below one of `sources` or the source itself: its
// path below the source's folder, or `path` itself when it is below none.
std::string name_in_archive(const std::string& path, const std::vector<std::string>& sources) {
  for (const auto& source : sources) {
    const std::string full = absolute(source);
    const auto folder = common::path_rules::parent(full);
    // The comparison includes the separator, so that /data/docs2 is not taken for an item below
    // /data/docs. For the source /data/docs, the path /data/docs/a.txt becomes docs/a.txt.
    if (!folder || (path != full && !path.starts_with(common::path_rules::join(full, "")))) continue;
    return path.substr(common::path_rules::join(*folder, "").size());
  }
  return path;
}

bool same_program(const std::string& a, const std::string& b) {
  // With an error code, `equivalent` answers false when it cannot compare, so a path that does not
  // exist counts as another program.
  std::error_code error;
  return a == b || fs::equivalent(a, b, error);
}

}  // namespace

Result<Archiver> installed_archiver(const std::optional<std::string>& tool_path) {
  if (!tool_path) return fail("Archiver not available");
  const ArchiverPaths installed = detect_archivers();
  // The answer carries the path detection found, not the spelling the caller gave.
  if (installed.sevenzip && same_program(*tool_path, *installed.sevenzip)) {
    return Archiver{ArchiverKind::SevenZip, *installed.sevenzip};
  }
  if (installed.winrar && same_program(*tool_path, *installed.winrar)) {
    return Archiver{ArchiverKind::WinRar, *installed.winrar};
  }
  return fail("Archiver not available");
}

std::vector<std::string> packing_arguments(ArchiverKind kind, const std::string& archive_path,
                                           const std::vector<std::string>& sources,
                                           const std::optional<std::string>& exclusions) {
  // For RAR, -ep1 drops the source's parent folder from the stored names and -r takes in
  // subfolders.
  std::vector<std::string> arguments = kind == ArchiverKind::SevenZip ? std::vector<std::string>{"a", "-snl", "-spd"}
                                                                      : std::vector<std::string>{"a", "-ep1", "-r"};
  if (exclusions) {
    // Tells 7-Zip the encoding of the list file, so it must match the text that sevenzip_list_text
    // makes.
    arguments.push_back("-scsUTF-16LE");
    arguments.push_back("-x@" + absolute(*exclusions));
  }
  // Both archivers stop reading switches here, so a new switch has to be added above this line.
  arguments.push_back("--");
  arguments.push_back(absolute(archive_path));
  for (const auto& source : sources) arguments.push_back(absolute(source));
  return arguments;
}

std::vector<std::string> unpacking_arguments(ArchiverKind kind, const std::string& archive_path,
                                             const std::string& dest_dir) {
  if (kind == ArchiverKind::SevenZip)
    return {"x", "-o" + absolute(dest_dir), "-y", "-spd", "--", absolute(archive_path)};
  std::string folder = absolute(dest_dir);
  // RAR takes the destination as a plain last argument and knows it for a folder by the trailing
  // separator: /tmp/out is passed as /tmp/out/. 7-Zip gets it joined to -o instead.
  if (folder.back() != '/') folder += '/';
  return {"x", "-y", "--", absolute(archive_path), folder};
}

Result<std::vector<ArchiverWarning>> run_archiver(const Archiver& archiver, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{archiver.executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto finished = platform::process::run_and_wait(argv);
  if (!finished) return fail(finished.error().within("Archiver failed: "));
  if (finished->exit_code == 0) return std::vector<ArchiverWarning>{};
  if (finished->exit_code == 1) return archiver_warnings(finished->output);
  return fail("Archiver returned an error");
}

Result<PackReport> pack_with_archiver(const Archiver& archiver, const std::string& archive_path,
                                      const std::vector<std::string>& sources) {
  const bool sevenzip = archiver.kind == ArchiverKind::SevenZip;
  ArchiverSources sorted = sort_out_special_items(sources, sevenzip);
  // Checked before the list file is written, so this failure leaves no list behind.
  if (sorted.sources.empty()) return fail("Nothing to pack: " + sorted.report.summary());
  std::optional<std::string> exclusions;
  if (!sorted.excluded.empty()) {
    auto text = sevenzip_list_text(sorted.excluded, !common::path_rules::is_windows_form(absolute(archive_path)));
    if (!text) return fail(text.error());
    exclusions = archive_path + ".exclusions";
    if (auto written = platform::write_file_atomically(*exclusions, *text); !written) return fail(written.error());
  }
  auto warnings = run_archiver(archiver, packing_arguments(archiver.kind, archive_path, sorted.sources, exclusions));
  // Done before the outcome is looked at, so the list is removed after a failed run too. Failing
  // to remove it does not fail the packing.
  if (exclusions) {
    std::error_code ignored;
    fs::remove(*exclusions, ignored);
  }
  if (!warnings) return fail(warnings.error());
  // The archiver was given absolute paths, so its warnings are translated back to names in the
  // archive for the report.
  for (const auto& warning : *warnings)
    sorted.report.leave_out(warning.cause, name_in_archive(warning.path, sorted.sources));
  return std::move(sorted.report);
}

}  // namespace fs_services
