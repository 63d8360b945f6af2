/*
 * Tells web addresses from file system items and hands either to the desktop, putting a prefix
 * before the reason of a failure. open_in_system goes through that decision, while open_with
 * passes its path straight to the chooser.
 */
#include "fs_services/system_open.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/ascii_case.h"
#include "common/system_error.h"
#include "platform/desktop.h"

namespace fs_services {
namespace {

// Schemes are case-insensitive, so "HTTPS://" is as much a web address as "https://".
bool starts_with_scheme(std::string_view text, std::string_view scheme_and_slashes) {
  return common::ascii_istarts_with(text, scheme_and_slashes);
}

bool is_web_address(std::string_view text) {
  return starts_with_scheme(text, "http://") || starts_with_scheme(text, "https://");
}

}  // namespace

Result<Opening> choose_opening(const std::string& path) {
  // Tested first, since an address looked up as a path would normally be refused as missing.
  if (is_web_address(path)) return Opening::WebAddress;
  std::error_code error;
  (void)std::filesystem::status(path, error);
  // Only the error counts, not the kind of item. Links are followed, so one whose target is gone
  // is refused.
  if (error) return fail(common::system_error_text(error));
  return Opening::ExistingItem;
}

Result<void> open_in_system(const std::string& path) {
  const auto opening = choose_opening(path);
  if (!opening) return fail(opening.error().within("Cannot open: "));
  const auto opened =
      *opening == Opening::WebAddress ? platform::desktop::open_default(path) : platform::desktop::open_item(path);
  if (!opened) return fail(opened.error().within("Cannot open: "));
  return {};
}

Result<void> open_with(const std::string& path) {
  if (auto shown = platform::desktop::open_with_chooser(path); !shown) {
    return fail(shown.error().within("Cannot open 'Open with': "));
  }
  return {};
}

}  // namespace fs_services
