// Display texts of the zip library's errors, in the forms the page shows.
#pragma once

#include <zip.h>

#include <string>

namespace fs_services {

// "i/o error: ...", "invalid Zip archive: ...", "unsupported Zip archive: ...", or one of
// the fixed texts for a missing entry or a wrong password.
std::string zip_error_text(zip_error_t* error);

// The same for a bare libzip error code (as zip_open reports it).
std::string zip_error_text(int code);

}  // namespace fs_services
