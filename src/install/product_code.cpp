#include "install/product_code.h"

#include "platform/installer.h"

namespace install {

bool is_product_code(std::string_view name) {
  constexpr std::string_view pattern = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (pattern[i] == 'x' ? !hex : c != pattern[i]) return false;
  }
  return true;
}

bool is_our_uninstall_entry(std::string_view key_name, const std::optional<std::string>& display_name) {
  return display_name && display_name->find("Tovimark") != std::string::npos && is_product_code(key_name);
}

std::optional<std::string> find_msi_product_code() {
  std::optional<std::string> found;
  platform::installer::visit_uninstall_entries([&](const platform::installer::UninstallEntry& entry) {
    if (!is_our_uninstall_entry(entry.key_name, entry.display_name)) return false;
    found = entry.key_name;
    return true;
  });
  return found;
}

}  // namespace install
