/*
 * Derives a safe-to-create file name from an installer's address, or refuses the address. The
 * address check runs first, then the text is cut down to the path's last segment, and that segment
 * must pass the name rules. A bad name is refused, not repaired.
 */
#include "install/installer_name.h"

#include <array>

#include "common/ascii_case.h"
#include "platform/network_address.h"

namespace install {
namespace {

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name a device in any folder, with any extension.
bool is_device_name(std::string_view name) {
  // Cut at the first dot, not the last, so "nul.tar.msi" gives "nul" and is caught.
  const std::string stem = common::ascii_lower(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"}) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

Result<void> check_name(std::string_view name) {
  if (name.empty()) return fail("The installer's address names no file");
  if (name == "." || name == "..") return fail("The installer's address does not name a file: " + std::string(name));
  for (unsigned char c : name) {
    // The byte is unsigned so that UTF-8 bytes from 0x80 up do not compare as negative and count
    // as control characters.
    if (c < 0x20 || c == 0x7f || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return fail("The installer's file name holds a character that no file name may hold");
    }
  }
  if (name.back() == '.' || name.back() == ' ')
    return fail("The installer's file name may not end in a dot or a blank");
  if (is_device_name(name)) return fail("The installer's file name is reserved for a device: " + std::string(name));
  return {};
}

}  // namespace

Result<std::string> installer_file_name(std::string_view url) {
  if (auto secure = platform::network::check_secure_address(std::string(url)); !secure) return fail(secure.error());
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return fail("The installer's address names no file");
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t path_start = rest.find('/');
  const std::string_view path = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
  const std::string_view name = path.substr(path.rfind('/') + 1);
  if (auto checked = check_name(name); !checked) return fail(checked.error());
  return std::string(name);
}

}  // namespace install
