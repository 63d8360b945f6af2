// The name under which a downloaded installer is saved in the temporary folder.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace install {

// The last segment of `url`'s path, once the address is parsed (query and fragment are not part
// of it; percent escapes stay as written). The address must be https, or http to this computer.
// Refused: no name, "." and "..", separators, ":", control characters, the characters and
// device names that Windows reserves, and a trailing dot or blank.
Result<std::string> installer_file_name(std::string_view url);

}  // namespace install
