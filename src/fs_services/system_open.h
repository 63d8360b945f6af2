// Opening items and web addresses with the desktop's programs, and the "Open with" chooser.
#pragma once

#include <string>

#include "common/result.h"

namespace fs_services {

enum class Opening {
  WebAddress,    // an http or https address, for the default browser
  ExistingItem,  // a file or folder that exists, for the program associated with it
};

// How `path` is to be opened; anything else is refused with the reason the path cannot be
// queried (a text that is neither an existing path nor a web address is never handed on).
Result<Opening> choose_opening(const std::string& path);

// Opens `path` by `choose_opening`; fails with "Cannot open: " and the reason.
Result<void> open_in_system(const std::string& path);

// Shows the desktop's chooser of a program for `path`; fails with "Cannot open 'Open with': "
// and the reason when it cannot be shown.
Result<void> open_with(const std::string& path);

}  // namespace fs_services
