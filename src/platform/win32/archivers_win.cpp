/*
 * Looks for the two archiver programs, WinRAR and 7-Zip, and returns the path of each, or nothing
 * where one is not found. Both go through one search over a table of fixed paths and registry
 * values, and a path counts only if it exists at that moment. The 7-Zip result passes one more
 * step, since its search can end at a folder.
 */
#include "platform/archivers.h"

#include "common/path_rules.h"
#include "platform/file_info.h"
#include "platform/registry.h"

namespace platform::archivers {
namespace {

struct Candidates {
  const char* fixed[2];
  const char* key;
  const char* values[2];
};

constexpr Candidates kWinRar = {
    {"C:\\Program Files\\WinRAR\\WinRAR.exe", "C:\\Program Files (x86)\\WinRAR\\WinRAR.exe"},
    "SOFTWARE\\WinRAR",
    {"exe64", "exe32"}};
constexpr Candidates kSevenZip = {{"C:\\Program Files\\7-Zip\\7z.exe", "C:\\Program Files (x86)\\7-Zip\\7z.exe"},
                                  "SOFTWARE\\7-Zip",
                                  {"Path64", "Path"}};

// The fixed paths, then each value under the machine's and then the user's key.
std::optional<std::string> find_archiver(const Candidates& candidates) {
  for (const char* fixed : candidates.fixed) {
    if (path_exists(fixed)) return fixed;
  }
  using registry::Root;
  // Values are the outer loop: a usable exe64 in the user's key wins over exe32 in the machine's.
  for (const char* value : candidates.values) {
    for (Root root : {Root::LocalMachine, Root::CurrentUser}) {
      auto key = registry::system_registry().open_key(root, candidates.key);
      if (!key) continue;
      auto path = registry::system_registry().get_string(**key, value);
      // An entry whose path is gone does not end the search.
      if (path && !path->empty() && path_exists(*path)) return *path;
    }
  }
  return std::nullopt;
}

// 7-Zip's registry values name its folder; the executable is in it, or 7-Zip is not usable.
std::optional<std::string> seven_zip_executable() {
  auto found = find_archiver(kSevenZip);
  if (!found) return std::nullopt;
  const std::string executable = is_folder(*found) ? common::path_rules::join(*found, "7z.exe") : *found;
  return path_exists(executable) ? std::optional<std::string>(executable) : std::nullopt;
}

}  // namespace

Installed find_installed() { return {find_archiver(kWinRar), seven_zip_executable()}; }

}  // namespace platform::archivers
