#include "install/outside_address.h"

#include "host/app_settings.h"

namespace install {

Result<std::optional<std::string>> outside_address(std::string_view key) {
  // Only addresses: the page must not read the other settings (credentials among them).
  if (key != "update_base" && key != "report_endpoint") return fail("Unknown address: " + std::string(key));
  return host::settings::read(key);
}

}  // namespace install
