// Packing and unpacking through an installed 7-Zip or RAR archiver, run as a plain process
// with an argument list in which no path can be read as a switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "fs_services/archiver_warnings.h"
#include "fs_services/pack_report.h"

namespace fs_services {

enum class ArchiverKind { SevenZip, WinRar };

struct Archiver {
  ArchiverKind kind;
  std::string executable;
};

// The archiver `tool_path` names when it is one that detection finds on this machine;
// "Archiver not available" for no path or any other program.
Result<Archiver> installed_archiver(const std::optional<std::string>& tool_path);

// Arguments (after the executable) that pack `sources` into `archive_path`; 7-Zip stores links as
// links, and leaves out what the list file `exclusions` names (see sevenzip_list_text).
std::vector<std::string> packing_arguments(ArchiverKind kind, const std::string& archive_path,
                                           const std::vector<std::string>& sources,
                                           const std::optional<std::string>& exclusions = std::nullopt);
// Arguments (after the executable) that unpack `archive_path` into `dest_dir`.
std::vector<std::string> unpacking_arguments(ArchiverKind kind, const std::string& archive_path,
                                             const std::string& dest_dir);

// Runs the archiver and waits. Exit status 0 is success; 1, a warning to both archivers (a file
// they could not read, a source that is gone: the rest is done), is success with the warnings
// they printed; any other is "Archiver returned an error". A failure to start is
// "Archiver failed: " with the cause.
Result<std::vector<ArchiverWarning>> run_archiver(const Archiver& archiver, const std::vector<std::string>& arguments);

// Packs `sources` into `archive_path` through the archiver. Pipes, devices and sockets are left
// out before it sees them (with RAR, only those given as sources: its lists know no exact
// names), and so is what its warnings name; each is named in the answer under its name in the
// archive (its path below its source's folder). A run left with nothing to pack fails.
Result<PackReport> pack_with_archiver(const Archiver& archiver, const std::string& archive_path,
                                      const std::vector<std::string>& sources);

}  // namespace fs_services
