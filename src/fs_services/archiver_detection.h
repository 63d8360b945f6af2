// Which external archivers this machine has, as the page asks at every start.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"

namespace fs_services {

struct ArchiverPaths {
  std::optional<std::string> winrar;
  std::optional<std::string> sevenzip;
};

void to_json(Json& json, const ArchiverPaths& paths);

// The installed archivers' executables; never fails, a missing one is none.
ArchiverPaths detect_archivers();

}  // namespace fs_services
