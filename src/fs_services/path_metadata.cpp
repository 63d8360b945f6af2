/*
 * Turns the error code of one status query into a result; the file type is not used.
 */
#include "fs_services/path_metadata.h"

#include <filesystem>
#include <system_error>

#include "common/system_error.h"

namespace fs_services {

Result<void> query_metadata(const std::string& path) {
  std::error_code error;
  (void)std::filesystem::status(path, error);
  // A missing path sets the code too, so it fails here.
  if (error) return fail(system_error_text(error));
  return {};
}

}  // namespace fs_services
