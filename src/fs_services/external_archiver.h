// Packing and unpacking through an installed 7-Zip or RAR archiver, run as a plain process
// with an argument list in which no path can be read as a switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace fs_services {

enum class ArchiverKind { SevenZip, WinRar };

struct Archiver {
  ArchiverKind kind;
  std::string executable;
};

// The archiver `tool_path` names when it is one that detection finds on this machine;
// "Archiver not available" for no path or any other program.
Result<Archiver> installed_archiver(const std::optional<std::string>& tool_path);

// Arguments (after the executable) that pack `sources` into `archive_path`.
std::vector<std::string> packing_arguments(ArchiverKind kind, const std::string& archive_path,
                                           const std::vector<std::string>& sources);
// Arguments (after the executable) that unpack `archive_path` into `dest_dir`.
std::vector<std::string> unpacking_arguments(ArchiverKind kind, const std::string& archive_path,
                                             const std::string& dest_dir);

// Runs the archiver and waits: exit status 0 is success, any other is "Archiver returned an
// error"; a failure to start is "Archiver failed: " with the cause.
Result<void> run_archiver(const Archiver& archiver, const std::vector<std::string>& arguments);

}  // namespace fs_services
