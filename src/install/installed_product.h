// The program's entry in the system's list of installed programs, which its removal names.
#pragma once

#include <optional>
#include <string>

namespace install {

// The product code of the program's installed package; none where the system keeps no such
// list (this desktop installs nothing system-wide) or the program is not in it.
std::optional<std::string> installed_product_code();

}  // namespace install
