/*
 * Reads the installer size limit from the settings on every call; an absent setting gives the
 * default, but an unreadable or malformed one is an error.
 */
#include "install/installer_limit.h"

#include <charconv>
#include <string>

#include "host/app_settings.h"

namespace install {

Result<std::uint64_t> installer_max_bytes() {
  auto setting = host::settings::read("update_installer_max_bytes");
  if (!setting) return fail(setting.error());
  if (!*setting) return kDefaultInstallerMaxBytes;
  const std::string& text = **setting;
  std::uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  // from_chars stops at the first non-digit: "10MB" parses as 10 and is refused only because `end`
  // falls short.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return fail("Cannot read settings: update_installer_max_bytes is not a number of bytes: " + text);
  }
  return bytes;
}

}  // namespace install
