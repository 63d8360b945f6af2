/*
 * Asks the platform layer which archivers are installed and writes their paths as JSON, with null
 * for one that was not found.
 */
#include "fs_services/archiver_detection.h"

#include "platform/archivers.h"

namespace fs_services {

void to_json(Json& json, const ArchiverPaths& paths) {
  json = Json{{"winrar", paths.winrar ? Json(*paths.winrar) : Json(nullptr)},
              {"sevenzip", paths.sevenzip ? Json(*paths.sevenzip) : Json(nullptr)}};
}

ArchiverPaths detect_archivers() {
  const auto installed = platform::archivers::find_installed();
  return {installed.winrar, installed.sevenzip};
}

}  // namespace fs_services
