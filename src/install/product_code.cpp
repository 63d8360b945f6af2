/*
 * Finds the program's own uninstall entry by walking the subkeys of the uninstall key under two
 * roots. An entry counts when its display name and the form of its key name both fit, and that key
 * name is the answer.
 */
#include "install/product_code.h"

#include "common/hex_digits.h"

namespace install {

using platform::registry::Registry;
using platform::registry::Root;

bool is_product_code(std::string_view name) {
  constexpr std::string_view pattern = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool hex = common::hex_digit_value(c) >= 0;
    // An x stands for one hex digit, and the braces and hyphens must match exactly: index 9 must
    // be a hyphen, index 1 a digit.
    if (pattern[i] == 'x' ? !hex : c != pattern[i]) return false;
  }
  return true;
}

bool is_our_uninstall_entry(std::string_view key_name, const std::optional<std::string>& display_name) {
  return display_name && display_name->find("Tovimark") != std::string::npos && is_product_code(key_name);
}

std::optional<std::string> find_msi_product_code(Registry& registry) {
  for (Root root : {Root::LocalMachine, Root::CurrentUser}) {
    auto entries = registry.open_key(root, kUninstallKey);
    if (!entries) continue;
    for (std::uint32_t index = 0;; ++index) {
      auto name = registry.subkey_name(**entries, index);
      if (!name) continue;
      // An empty optional, unlike a failed read, means that this root has no more subkeys.
      if (!*name) break;
      const std::string path = std::string(kUninstallKey) + "\\" + **name;
      auto entry = registry.open_key(root, path);
      if (!entry) continue;
      auto display_name = registry.get_string(**entry, "DisplayName");
      // A display name that cannot be read becomes none, which never matches.
      if (is_our_uninstall_entry(**name, display_name ? std::optional<std::string>(*display_name) : std::nullopt)) {
        return **name;
      }
    }
  }
  return std::nullopt;
}

}  // namespace install
