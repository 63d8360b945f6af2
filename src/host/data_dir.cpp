/*
 * Every path here starts from data_dir, so an unknown roaming folder is noticed in one place and
 * passed on: as an empty optional by the path lookups, as one fixed text by the functions that
 * answer a Result. create_data_dir is the one function that writes to disk, and the purge the one
 * that deletes.
 */
#include "host/data_dir.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "platform/known_folders.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolderName = "velmora-labs";
constexpr const char* kNoDataDir = "Cannot find config directory";

// Removes what it can below and at `path`, going on past every failure; links are removed,
// never followed.
void remove_best_effort(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error))) {
    // A failed step ends this loop through `error`; a failure deeper down does not, because each
    // call has its own `error`, so the siblings are still tried.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      remove_best_effort(it->path());
    }
  }
  fs::remove(path, error);
}

}  // namespace

std::optional<std::string> data_dir() {
  auto roaming = platform::known_folders::path_of(platform::known_folders::Folder::RoamingAppData);
  if (!roaming) return std::nullopt;
  return common::path_rules::join(*roaming, kDataFolderName);
}

std::optional<std::string> logs_dir() {
  auto dir = data_dir();
  if (!dir) return std::nullopt;
  return common::path_rules::join(*dir, "logs");
}

Result<std::string> data_file_path(const std::string& name) {
  auto dir = data_dir();
  if (!dir) return fail(kNoDataDir);
  return common::path_rules::join(*dir, name);
}

Result<std::string> create_data_dir() {
  auto dir = data_dir();
  if (!dir) return fail(kNoDataDir);
  std::error_code error;
  // An existing folder makes this return false without setting `error`, so the error is tested and
  // not the return value.
  fs::create_directories(*dir, error);
  if (error) return fail("Cannot create config dir: " + common::system_error_text(error));
  return *dir;
}

bool purge_user_data_if_asked(const std::vector<std::string>& argv) {
  // The whole argument must match: "--purge-userdata=1" deletes nothing.
  if (std::find(argv.begin(), argv.end(), "--purge-userdata") == argv.end()) return false;
  if (auto dir = data_dir()) remove_best_effort(*dir);
  return true;
}

}  // namespace host
