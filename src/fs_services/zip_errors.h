// Display texts of the zip library's errors, in the forms the page shows.
#pragma once

#include <zip.h>

#include <string>
#include <type_traits>

#include "common/result.h"

namespace fs_services {

// "i/o error: ...", "invalid Zip archive: ...", "unsupported Zip archive: ...", or one of
// the fixed texts for a missing entry or a wrong password.
std::string zip_error_text(zip_error_t* error);

// The same for a bare libzip error code (as zip_open reports it).
std::string zip_error_text(int code);

// Calls `make` (a libzip call that fills a zip_error_t on failure) and answers what it made, or
// the error's text when it made nothing.
template <typename Make>
Result<std::invoke_result_t<Make, zip_error_t*>> made_or_error(Make make) {
  zip_error_t error;
  zip_error_init(&error);
  auto made = make(&error);
  if (made == nullptr) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return fail(std::move(text));
  }
  zip_error_fini(&error);
  return made;
}

}  // namespace fs_services
