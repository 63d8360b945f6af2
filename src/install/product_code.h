// Finding the program's own entry among the installed programs' uninstall entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace install {

// Where the installed programs' uninstall entries lie, under the machine's and the user's root.
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A Windows Installer product code: a GUID in braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX},
// hex digits in either case, nothing before or after.
bool is_product_code(std::string_view name);

// The program's own entry: its display name holds "Tovimark" (case counting) and its key name
// is a product code.
bool is_our_uninstall_entry(std::string_view key_name, const std::optional<std::string>& display_name);

// The product code of the program's uninstall entry, machine-wide entries first and each root's
// in the registry's order, or none. Entries that cannot be read are passed over.
std::optional<std::string> find_msi_product_code(platform::registry::Registry& registry);

}  // namespace install
