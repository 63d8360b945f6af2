// The external archivers installed on this machine.
#pragma once

#include <optional>
#include <string>

namespace platform::archivers {

struct Installed {
  std::optional<std::string> winrar;    // the RAR archiver's executable
  std::optional<std::string> sevenzip;  // the 7-Zip executable
};

// Looks where this system installs the archivers; never fails, an archiver not found is none.
Installed find_installed();

}  // namespace platform::archivers
