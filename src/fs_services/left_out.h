// An entry a copy did not carry (a device, a socket), and why.
#pragma once

#include <string>

namespace fs_services {

struct LeftOut {
  std::string path;
  std::string reason;
};

}  // namespace fs_services
